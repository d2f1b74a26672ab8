// The release's ackermann sample: Ack(3, 8).
function Ack(M, N) {
  if (M == 0) return N + 1
  if (N == 0) return Ack(M - 1, 1)
  return Ack(M - 1, Ack(M, N - 1))
}
print("Ack(3,8):" + Ack(3, 8) + "\n")
