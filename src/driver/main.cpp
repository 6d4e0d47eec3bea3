/*
 * Starts the console before anything is printed, then returns the driver's status.
 */
#include "driver/driver.h"
#include "platform/console.h"

int main(int argc, char** argv) {
    consoleStart();
    return runDriver(argc, argv);
}
