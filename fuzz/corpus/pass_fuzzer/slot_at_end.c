x;
/* userCode */