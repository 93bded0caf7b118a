with Greet;
procedure Main is
begin
   Greet.Hello;
end Main;
