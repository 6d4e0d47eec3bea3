int main(void)
{
    /* userCode(<40×Ö·û) */
    x;
}
/* Program End */
