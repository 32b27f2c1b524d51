// Resource identifiers of Autorun.exe, shared by the resource script, the Win32 code and
// the plain C++ core (which names the messages it wants shown by their string ids).
#ifndef KX_LAUNCHER_RESOURCE_H
#define KX_LAUNCHER_RESOURCE_H

#define IDD_AUTORUN_DIALOG 102
#define IDI_AUTORUN 128

// Push buttons of the dialog: the platform's own ids, so that Enter and Escape reach them.
#define IDC_ACTION 1 /* IDOK */
#define IDC_QUIT 2   /* IDCANCEL */

#define IDS_INF_NOT_FOUND 1
#define IDS_NO_SECTION 2
#define IDS_NOT_FOUND 3
#define IDS_KEY_NOT_FOUND 4
#define IDS_APP_TITLE 5

#endif
