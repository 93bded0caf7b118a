with Ada.Text_IO;
package body Greet is
   type Digit is range 0 .. 9;

   --  Never called: GNAT warns of the Constraint_Error that it would raise.
   function Past_Nine (Last : Digit) return Digit is
   begin
      return Last + 10;
   end Past_Nine;

   procedure Hello is
   begin
      Ada.Text_IO.Put_Line ("hello");
   end Hello;
end Greet;
