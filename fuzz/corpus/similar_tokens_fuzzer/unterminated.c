"never closed
/* never closed