package Greet is
   procedure Hello;
end Greet;
