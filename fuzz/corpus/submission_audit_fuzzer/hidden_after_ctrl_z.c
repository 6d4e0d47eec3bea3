#include <stdio.h>
int main(void)
{
    int i, sum = 0;
/* User Code Begin(Limit: lines<=3, lineLen<=40) */
    for (i = 1; i <= 10; i++)
        sum += i;
/* User Code End */
    /* userCode(<32) */
    sum = sum * 2;
    ______________________________  /* userCode(<32) */
    return 0;
}
/* Program End */
int helper(void)
{
    return 2;
}
