/* User Code Begin(Limit: lines<=2, lineLen<=-1) */
/* userCode(<1 */
/* User Code Begin(Limit: lines<=+21, lineLen<=4294967296) */
q
/* User Code End */
/* User Code End */
