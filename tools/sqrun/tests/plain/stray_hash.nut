// A stray hash is no comment in Squirrel.
print("a\n");
# hello
print("b\n");
