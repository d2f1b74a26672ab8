-- The release's matrix sample with n = 300: 300 products of two 30 x 30 integer matrices.
local SIZE = 30

local function mkmatrix(rows, cols)
  local count = 1
  local m = {}
  for i = 1, rows do
    local row = {}
    m[i] = row
    for j = 1, cols do
      count = count + 1
      row[j] = count
    end
  end
  return m
end

local function mmult(rows, cols, m1, m2, m3)
  for i = 1, rows do
    for j = 1, cols do
      local val = 0
      for k = 1, cols do
        val = val + m1[i][k] * m2[k][j]
      end
      m3[i][j] = val
    end
  end
  return m3
end

local m1 = mkmatrix(SIZE, SIZE)
local m2 = mkmatrix(SIZE, SIZE)
local mm = mkmatrix(SIZE, SIZE)
for i = 1, 300 do
  mmult(SIZE, SIZE, m1, m2, mm)
end
print(mm[1][1] .. " " .. mm[3][4] .. " " .. mm[4][3] .. " " .. mm[5][5])
