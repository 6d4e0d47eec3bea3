/* User Code Begin(Limit: lines<=1, lineLen<=9) */
/* User Code Emd */
/* userCode(<5) */
x
/* User Code Begin(Limit: lines<=1, lineLen<=9) */
/* User Code End */
/* Program End */
