/*
 * Fixes the numeric ids of the standard commands, indicators, panes and strings as compile-time
 * constants, and lists the UINT ones again in StandardIdNames as pairs of name and value. The
 * STANDARD_ID macro makes each pair from one identifier, so the spelled name and the number cannot
 * drift apart. A new constant does not enter the table by itself; it needs its own entry there.
 */
#pragma once
#include "platform/win32/WinTypes.h"

// The framework's standard command and string ids, with their values.
inline constexpr UINT ID_SEPARATOR = 0;
inline constexpr UINT ID_FILE_NEW = 0xE100;
inline constexpr UINT ID_FILE_OPEN = 0xE101;
inline constexpr UINT ID_FILE_CLOSE = 0xE102;
inline constexpr UINT ID_FILE_SAVE = 0xE103;
inline constexpr UINT ID_FILE_SAVE_AS = 0xE104;
inline constexpr UINT ID_FILE_PRINT_SETUP = 0xE106;
inline constexpr UINT ID_FILE_PRINT = 0xE107;
inline constexpr UINT ID_FILE_PRINT_DIRECT = 0xE108;
inline constexpr UINT ID_FILE_PRINT_PREVIEW = 0xE109;
inline constexpr UINT ID_FILE_MRU_FILE1 = 0xE110;
// Last id of an inclusive range: 0xE110 to 0xE11F makes 16 ids, of which only the two ends have
// names.
inline constexpr UINT ID_FILE_MRU_LAST = 0xE11F;
inline constexpr UINT ID_EDIT_COPY = 0xE122;
inline constexpr UINT ID_EDIT_CUT = 0xE123;
inline constexpr UINT ID_EDIT_PASTE = 0xE125;
inline constexpr UINT ID_APP_ABOUT = 0xE140;
inline constexpr UINT ID_APP_EXIT = 0xE141;
inline constexpr UINT ID_NEXT_PANE = 0xE150;
inline constexpr UINT ID_PREV_PANE = 0xE151;
inline constexpr UINT ID_INDICATOR_CAPS = 0xE701;
inline constexpr UINT ID_INDICATOR_NUM = 0xE702;
inline constexpr UINT ID_INDICATOR_SCRL = 0xE703;
inline constexpr UINT ID_VIEW_TOOLBAR = 0xE800;
inline constexpr UINT ID_VIEW_STATUS_BAR = 0xE801;
// Same value as ID_VIEW_TOOLBAR, just as the two status bar ids share 0xE801. A search of the
// table by value can therefore meet two names.
inline constexpr UINT AFX_IDW_TOOLBAR = 0xE800;
inline constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;
inline constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
inline constexpr UINT AFX_IDS_APP_TITLE = 0xE000;
inline constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;

struct StandardIdName {
    const char* name;
    UINT value;
};

// The command and string ids above, for the resource compiler.
inline constexpr StandardIdName StandardIdNames[] = {
#define STANDARD_ID(n) {#n, n}
    STANDARD_ID(ID_SEPARATOR), STANDARD_ID(ID_FILE_NEW), STANDARD_ID(ID_FILE_OPEN), STANDARD_ID(ID_FILE_CLOSE),
    STANDARD_ID(ID_FILE_SAVE), STANDARD_ID(ID_FILE_SAVE_AS), STANDARD_ID(ID_FILE_PRINT_SETUP),
    STANDARD_ID(ID_FILE_PRINT), STANDARD_ID(ID_FILE_PRINT_DIRECT), STANDARD_ID(ID_FILE_PRINT_PREVIEW),
    STANDARD_ID(ID_FILE_MRU_FILE1), STANDARD_ID(ID_FILE_MRU_LAST), STANDARD_ID(ID_EDIT_COPY),
    STANDARD_ID(ID_EDIT_CUT), STANDARD_ID(ID_EDIT_PASTE), STANDARD_ID(ID_APP_ABOUT), STANDARD_ID(ID_APP_EXIT),
    STANDARD_ID(ID_NEXT_PANE), STANDARD_ID(ID_PREV_PANE), STANDARD_ID(ID_INDICATOR_CAPS),
    STANDARD_ID(ID_INDICATOR_NUM), STANDARD_ID(ID_INDICATOR_SCRL), STANDARD_ID(ID_VIEW_TOOLBAR),
    STANDARD_ID(ID_VIEW_STATUS_BAR), STANDARD_ID(AFX_IDW_TOOLBAR), STANDARD_ID(AFX_IDW_STATUS_BAR),
    STANDARD_ID(AFX_IDW_PANE_FIRST), STANDARD_ID(AFX_IDS_APP_TITLE), STANDARD_ID(AFX_IDS_IDLEMESSAGE),
#undef STANDARD_ID
};

// Signed, and not in the table above; converted to UINT it becomes 0xFFFFFFFF.
inline constexpr int IDC_STATIC = -1;
