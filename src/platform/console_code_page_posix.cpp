#include "platform/console_code_page.h"

// A terminal here shows what its locale says; nothing is switched.
bool useConsoleOutputCodePage(unsigned) { return false; }
