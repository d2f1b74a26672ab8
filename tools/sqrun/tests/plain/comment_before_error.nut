print("a\n"); /* a comment before the fault */ local x = ;
