/* Resource identifiers of Quorvel.exe beyond the dialog's controls, which
   come from dialog/: the template, the icon and the window layer's strings. */
#ifndef QUORVEL_WIN_RESOURCE_H
#define QUORVEL_WIN_RESOURCE_H

#include "dialog/DialogIds.h"

#define IDD_CALCULATOR          102
#define IDI_APPICON             128

/* The window layer's messages, in one string block (0xF100 to 0xF10F):
   help could not be started, and a message handler failed. */
#define AFX_IDP_FAILED_TO_LAUNCH_HELP 0xF107
#define AFX_IDP_HANDLER_FAILED        0xF108

#endif
