procedure Style_Checks is
BEGIN
  null;
end Style_Checks;
