int k = 7;
while (k < n * 3) {
  acc = acc * k % 1009; // step
  k = k + 2;
}
sum = sum * 2 + n % 7;
