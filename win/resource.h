/* Resource identifiers of Quorvel.exe beyond the dialog's controls, which
   come from dialog/: the template, the icon and the window layer's strings. */
#ifndef QUORVEL_WIN_RESOURCE_H
#define QUORVEL_WIN_RESOURCE_H

#include "dialog/DialogIds.h"

#define IDD_CALCULATOR          102
#define IDI_APPICON             128

/* The window layer's one message: help could not be started. */
#define AFX_IDP_FAILED_TO_LAUNCH_HELP 0xF107

#endif
