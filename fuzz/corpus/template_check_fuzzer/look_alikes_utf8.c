/* 考试：
   userCode 注释标记处编写代码 */
int main(void)
{
/*userCode(<40字符)*/
x;
/* UserCode(<40字符) */
/* User Code Begn(Limit: lines<=3, lineLen<=40) */
/* user code here */
    /* userCode(<30字符) */
    y = "😀";
    z; /* userCode(<=8字符) */
    w; /* userCode(＜8字符) */
/* User Code Begin(Limit: lines<=2) */
{
}
/* User Code End */
    /* userCode(<9字符) */
/* Program End */
