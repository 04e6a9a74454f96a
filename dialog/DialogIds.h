/* Control identifiers of the calculator dialog's layout: the labels, group
   boxes, notes and contact line beside the ten fields of the core, and the
   Exit button's IDOK. Plain #defines, read by the resource compiler and by
   C++ alike. */
#ifndef QUORVEL_DIALOG_DIALOGIDS_H
#define QUORVEL_DIALOG_DIALOGIDS_H

#include "core/FieldIds.h"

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

/* The Exit button carries the platform's IDOK; <winres.h> defines it for the
   resource compiler, every other host takes the platform's value here. */
#ifndef IDOK
#define IDOK 1
#endif

#endif
