#include <stdio.h>
int main(void)
{
    int i, sum = 0;
/* User Code Begin(Limit: lines<=3, lineLen<=40) */
#if 0
/* open

/* User Code End */
    /* userCode(<32) */
    sum = 1; \
    x = 1;  /* userCode(<32) */
    return 0;
}
/* Program End */
