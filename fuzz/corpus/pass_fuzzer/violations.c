/* User Code Begin(Limit: lines<=1, lineLen<=5) */
abcdefgh
b
{
}
/* User Code End */
/* userCode(<3×Ö·û) */
longer
xyz /* userCode(<2×Ö·û) */
/* Program End */
code();

