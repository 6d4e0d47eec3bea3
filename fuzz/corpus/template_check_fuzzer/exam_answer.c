#include <stdio.h>

int main(void)
{
    int i, sum = 0;
/* User Code Begin(Limit: lines<=3, lineLen<=40) */
    for (i = 1; i <= 10; i++)  
    {
        sum += i;
    }
/* User Code End */
    /* userCode(<30×Ö·û) */
    sum = sum * 2; /* ·­±¶ */
    printf("%d\n", sum);
    sum = sum + 1;  /* userCode(<20×Ö·û) */
    return 0;
}
/* Program End */

  
