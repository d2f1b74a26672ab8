print("before\n");
/* a note never closed
function Later() {
  print("never\n");
}
