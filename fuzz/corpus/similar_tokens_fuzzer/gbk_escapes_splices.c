s = "Å\"; /* open
comment */ t = '\'';
#define X(a) a##b \
  more
