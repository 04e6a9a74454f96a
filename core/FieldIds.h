/* Control identifiers of the ten calculator fields: nine edit fields and the
   byte-count label. Plain #defines, so that the resource script can include
   this file as well as C++. */
#ifndef QUORVEL_CORE_FIELDIDS_H
#define QUORVEL_CORE_FIELDIDS_H

#define IDC_FRAMES      1002
#define IDC_FPS         1003
#define IDC_MINUTES     1006
#define IDC_SECONDS     1007
#define IDC_DISKSPACE   1009
#define IDC_AUDIO_KBYTE 1012
#define IDC_AUDIO_KBIT  1013
#define IDC_VIDEO_KBIT  1015
#define IDC_GAIN        1017
#define IDC_BYTES       1024

#endif
