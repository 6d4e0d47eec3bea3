/* User Code Begin(Limit: lines<=1, lineLen<=9) */
/* userCode(<5) */
x
/* User Code End */
/* Program End */
