"""Failing a test script with a message: shared by the scripts that read the
staff's reports back."""
import sys


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)
