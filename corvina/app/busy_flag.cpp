/*
 * Defines the single BusyFlag, which starts cleared when the program starts.
 */
#include "corvina/app/busy_flag.h"

BOOL BusyFlag = FALSE;
