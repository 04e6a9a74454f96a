/* The calculator dialog as every host lays it out: the template's header
   values and the style sets of its controls. Plain #defines, read by the
   resource compiler and by C++ alike; the controls themselves are listed in
   DialogControls.def. Sizes and positions are dialog units. */
#ifndef QUORVEL_DIALOG_DIALOGTEMPLATE_H
#define QUORVEL_DIALOG_DIALOGTEMPLATE_H

#include "dialog/DialogIds.h"

#define DIALOG_CAPTION      "Quorvel 0.99a for DivX by Dalvenor"
#define DIALOG_STYLE        0x90C800C0L /* DS_MODALFRAME DS_SETFONT WS_POPUP WS_VISIBLE WS_CAPTION WS_SYSMENU */
#define DIALOG_EXSTYLE      0x00040000L /* WS_EX_APPWINDOW */
#define DIALOG_X            0
#define DIALOG_Y            0
#define DIALOG_WIDTH        251
#define DIALOG_HEIGHT       241
#define DIALOG_FONT_NAME    "MS Sans Serif"
#define DIALOG_FONT_POINTS  8
#define DIALOG_FONT_WEIGHT  0
#define DIALOG_FONT_ITALIC  0
#define DIALOG_FONT_CHARSET 1

/* Style sets: the window class and the whole style word of each. */
#define DIALOG_GROUP_CLASS    "BUTTON"
#define DIALOG_GROUP_STYLE    0x50000007L /* BS_GROUPBOX */
#define DIALOG_LABEL_CLASS    "STATIC"
#define DIALOG_LABEL_STYLE    0x50021201L /* WS_GROUP SS_CENTER SS_CENTERIMAGE SS_SUNKEN */
#define DIALOG_FIELD_CLASS    "EDIT"
#define DIALOG_FIELD_STYLE    0x50810080L /* WS_BORDER WS_TABSTOP ES_LEFT ES_AUTOHSCROLL */
#define DIALOG_NOTE_CLASS     "STATIC"
#define DIALOG_NOTE_STYLE     0x50020000L /* WS_GROUP SS_LEFT */
#define DIALOG_RESULT_CLASS   "STATIC"
#define DIALOG_RESULT_STYLE   0x50020001L /* WS_GROUP SS_CENTER */
#define DIALOG_CONTACT_CLASS  "STATIC"
#define DIALOG_CONTACT_STYLE  0x50020002L /* WS_GROUP SS_RIGHT */
#define DIALOG_EXIT_CLASS     "BUTTON"
#define DIALOG_EXIT_STYLE     0x50010001L /* WS_TABSTOP BS_DEFPUSHBUTTON */

/* The messages a host shows: the help viewer could not be started, and a
   failure inside a handler (memory for a text could not be had). */
#define DIALOG_HELP_FAILED_TEXT "Die Hilfe konnte nicht aufgerufen werden."
#define DIALOG_HANDLER_FAILED_TEXT \
    "Der Vorgang wurde abgebrochen: zu wenig Arbeitsspeicher oder ein interner Fehler."

/* One line, right-aligned in 67 x 8 units: about 16 average characters of
   the dialog font, so it stays short. */
#define DIALOG_CONTACT_TEXT "Contact Dalvenor"

#endif
