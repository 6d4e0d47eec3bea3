/* Nests for, if-else and do-while on one line, comparing constants first. */
for (;;) if (2 > n) x = x << 1 + 2; else do { i++; } while (0 == x);
