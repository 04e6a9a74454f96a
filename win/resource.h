/* Resource identifiers of Quorvel.exe, shared by the resource script and C++.
   The ten calculator fields come from the core. */
#ifndef QUORVEL_WIN_RESOURCE_H
#define QUORVEL_WIN_RESOURCE_H

#include "../core/FieldIds.h"

#define IDD_CALCULATOR          102
#define IDI_APPICON             128

#define IDC_LBL_FRAMES          1000
#define IDC_LBL_FPS             1001
#define IDC_LBL_MINUTES         1004
#define IDC_LBL_SECONDS         1005
#define IDC_LBL_DISKSPACE       1008
#define IDC_LBL_AUDIO_KBYTE     1010
#define IDC_LBL_AUDIO_KBIT      1011
#define IDC_LBL_VIDEO_KBIT      1014
#define IDC_LBL_GAIN            1016
#define IDC_NOTE_INTRO          1018
#define IDC_GRP_TIME            1019
#define IDC_GRP_AUDIO           1020
#define IDC_GRP_VIDEO           1021
#define IDC_GRP_FILESIZE        1022
#define IDC_NOTE_AUDIO          1023
#define IDC_NOTE_KILO           1025
#define IDC_CONTACT             -1

/* The window layer's one message: help could not be started. */
#define AFX_IDP_FAILED_TO_LAUNCH_HELP 0xF107

#endif
