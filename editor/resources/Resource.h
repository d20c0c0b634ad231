/*
 * Gives a name to the number of each dialog, picture, cursor, command and control, so that a
 * resource script and C++ code can refer to the same item. They are macros rather than constants
 * because a resource compiler understands the preprocessor but not C++ declarations. A number has
 * to be unique only among things looked up in the same way: resources of one type, commands of the
 * program, or controls of one dialog. Several values are therefore used twice on purpose, and a
 * change must keep both sides of each pair of script and code in step.
 */
#pragma once

// The editor's resource ids, for the resource script and the code alike
// (the framework's standard ids are in platform/mfc/CommandIds.h).

// Menu, accelerators and toolbars
#define IDR_MAINFRAME                   128
// The program that draws the toolbar sheets asks for this toolbar and the main one by the plain
// numbers 145 and 128, so renumbering either means changing it there as well.
#define IDR_MESHBAR                     145

// Dialog templates
#define IDD_ABOUTBOX                    100
#define IDD_MATERIALWINDOW              137
#define IDD_SHADERWINDOW                139
#define IDD_BROWSEIMAGES                143
#define IDD_FUNCTIONS                   159
// The same number as IDI_PARTICLES. The two do not clash, because Windows finds a resource by type
// and number together, and one is a dialog and the other an icon.
#define IDD_ADVANCED_EMIT               166
#define IDD_SETTINGS                    185
#define IDD_HELPTEXT                    186
#define IDD_ANIMATION                   193
#define IDD_SPLASH                      195

// Bitmaps and icons
#define IDB_HIDDEN                      131
#define IDB_FOLDERS                     177
#define IDB_SPLASH                      196
#define IDI_MATERIAL                    164
#define IDI_IMAGE                       165
#define IDI_PARTICLES                   166

// Help texts
#define IDH_GENERAL                     191
#define IDH_BEAM                        192

// Cursors
#define IDC_SIZE_NS                     148
// Cursors share the IDC_ prefix with dialog controls but are resources, loaded by number. Their
// values stay in the range of the other resources, while the controls below start above 1100.
#define IDC_SIZE_NESW                   149
#define IDC_CURSOR_ENTRY_7              150
#define IDC_PICK_VERTEX                 151
#define IDC_SIZE_WE                     152
#define IDC_SIZE_NWSE                   153
#define IDC_MOVE_ALL                    154
#define IDC_ROTATE                      156
#define IDC_CURSOR_ENTRY_9              157

// Commands
#define ID_CHANGE_WIREFRAME_COLOR       197u
// The one command outside the block that starts at 32773. It is close to the resource numbers, but
// commands are looked up separately from them.
#define ID_MOVE                         32773u
// From here on commands lie above 0x8000, the range MFC leaves to an application's own commands.
// The number travels in 16 bits of a command message, so new ones must stay below 65536. The u
// suffix makes them unsigned like UINT, which avoids mixed-sign comparisons.
#define ID_ZOOM_1                       32776u
// The zoom numbers follow neither the size of the zoom nor an unbroken run: 4 comes before 2, and
// 32781 is skipped. Match each by name instead of computing a factor from the distance to the
// first.
#define ID_ZOOM_4                       32777u
#define ID_ZOOM_2                       32778u
#define ID_ZOOM_8                       32779u
#define ID_ZOOM_0_5                     32780u
#define ID_ZOOM_0_75                    32782u
#define ID_ZOOM_0_25                    32783u
#define ID_SELECT_CONNECTED             32785u
#define ID_RESET_TEXTURE_POSITION       32786u
#define ID_UNDO                         32787u
#define ID_ROTATE_SELECTION             32788u
#define ID_SCALE_SELECTION              32790u
#define ID_FLIP_VERTICALLY              32791u
#define ID_FLIP_HORIZONTALLY            32792u
#define ID_ROTATE_90                    32793u
#define ID_ALIGN_UV_TO_PIXEL            32795u
#define ID_SELECT_ALL_PROJECTIONS       32796u
#define ID_UNSELECT_ALL_PROJECTIONS     32797u
// The remap directions are not one run: back is 32801 and left is 32803. A handler for the whole
// range would also receive 32802.
#define ID_REMAP_TOP                    32798u
#define ID_REMAP_BOTTOM                 32799u
#define ID_REMAP_FRONT                  32800u
#define ID_REMAP_BACK                   32801u
#define ID_REMAP_LEFT                   32803u
#define ID_REMAP_RIGHT                  32804u
#define ID_REMOVE_SELECTED_PROJECTIONS  32805u
#define ID_REMAP_3D_VIEW                32806u
#define ID_REMAP_AUTOMATIC              32807u
#define ID_REMAP_TRIANGLE               32808u
#define ID_DETECT_VECTORS               32810u
#define ID_DETECT_PIXELS_PER_METER      32811u
// These six views are consecutive, 32812 to 32817, so unlike the remap commands they can be
// handled as a range. A new number put between them would break that.
#define ID_FRONT_VIEW                   32812u
#define ID_BACK_VIEW                    32813u
#define ID_TOP_VIEW                     32814u
#define ID_BOTTOM_VIEW                  32815u
#define ID_LEFT_VIEW                    32816u
#define ID_RIGHT_VIEW                   32817u
#define ID_TEST_TEXTURE                 32818u
#define ID_HIDE_PROJECTIONS_OF_HIDDEN   32819u
#define ID_AUTO_CLIPBOARD               32820u
#define ID_CLIPBOARD_RGB                32821u
#define ID_CLIPBOARD_ALPHA              32822u
#define ID_CLIPBOARD_AUTOMATIC          32823u
#define ID_SAVE_TEXTURES                32826u
#define ID_SAVE_UV_LINES                32828u
#define ID_UV_LINES_TO_CLIPBOARD        32829u
#define ID_SELECT_BY_ID                 32830u
#define ID_MANAGE_MATERIALS             32831u
#define ID_OBJECT_OF_SELECTED_PROJECTION 32832u
#define ID_REDO                         32838u
#define ID_TILES                        32844u
#define ID_SELECT                       32847u
#define ID_WORK_MODE_MESHES             32848u
#define ID_WORK_MODE_PARTICLES          32850u
#define ID_TOGGLE_TEXTURE               32851u
#define ID_WIRE_FRAME                   32852u
#define ID_SAVE_PARTICLE_SYSTEM         32853u
// The colour commands are scattered: this one is 32855, bones 32879, face id 32881, off 32882 and
// object 32919. A range from first to last would take in many unrelated commands, so list them one
// by one.
#define ID_COLORS_PROJECTIONS           32855u
#define ID_OPTIONS                      32856u
#define ID_SAVE_MATERIALS               32857u
#define ID_OPEN_ANIMATION               32858u
#define ID_START_ALL_EMITTERS           32860u
#define ID_STOP_ALL_EMITTERS            32861u
#define ID_START_SELECTED_EMITTERS      32862u
#define ID_EMITTERS_WORK_MODE           32866u
#define ID_DISPLAY_BACKGROUND           32868u
// The six directions are consecutive, 32869 to 32874, in the order up, down, left, right, front,
// back, which differs from the order of the views above.
#define ID_DIRECTION_UP                 32869u
#define ID_DIRECTION_DOWN               32870u
#define ID_DIRECTION_LEFT               32871u
#define ID_DIRECTION_RIGHT              32872u
#define ID_DIRECTION_FRONT              32873u
#define ID_DIRECTION_BACK               32874u
#define ID_VIEW_EMITTERS                32875u
#define ID_CENTER_SELECTED_OBJECT       32877u
#define ID_RESTART_AT_FRAME_0           32878u
#define ID_COLORS_BONES                 32879u
#define ID_ROTATE_BY_SELECTED_EDGE      32880u
#define ID_COLORS_FACE_ID               32881u
#define ID_COLORS_OFF                   32882u
#define ID_3D_PREVIEW_VISIBLE           32883u
#define ID_BREAK_SELECTED_VERTICES      32885u
#define ID_WELD_SELECTED_VERTICES       32886u
#define ID_LOCK_UV                      32888u
#define ID_LOCK_PROJECTION_POSITION     32889u
#define ID_LIGHT                        32892u
#define ID_GENERATE_CLIPBOARD_THUMBNAIL 32894u
#define ID_GENERATE_THUMBNAIL           32895u
#define ID_SAVE_MATERIAL_COPY_AS        32896u
#define ID_TEXTURE_SAVE_AS              32897u
#define ID_ON_TOP                       32899u
#define ID_CHANGE_BACKGROUND_COLOR      32900u
#define ID_CENTER_SELECTED_PROJECTIONS  32901u
#define ID_DRAVOLINTH_HELP              32902u
#define ID_BEAM_HELP                    32903u
#define ID_WORK_MODE_ANIMATIONS         32904u
#define ID_CREATE_PROJECTION_FROM_SELECTION 32905u
#define ID_SHOW_ALL_PROJECTIONS         32906u
#define ID_HIDE_ALL_PROJECTIONS         32907u
#define ID_SHOW_ALL_IN_SELECTED         32908u
#define ID_HIDE_ALL_IN_SELECTED         32909u
#define ID_JOIN_SELECTED_PROJECTIONS    32911u
#define ID_FACES_IN_PROJECTION_ONLY     32912u
#define ID_FACES_IN_VISIBLE_OBJECTS_ONLY 32913u
#define ID_RESET_PROJECTION_POSITION    32915u
// sent by no item or key
#define ID_GAME_MODE                    32916u
#define ID_COLORS_OBJECT                32919u
#define ID_CYLINDER_MAPPING             32921u

// Controls of the About box
#define IDC_BUILD_STAMP                 1209

// Controls of the help dialog
#define IDC_HELP_TEXT                   1223

// Controls of the settings dialog
#define IDC_GAME_FOLDER_BUTTON          1187
// A folder's button has no fixed distance from its field. Here the button is one below, for the
// texture folder it is one above, and for the brushes folder three above (1204 and 1207), so a
// pair must be named and not derived.
#define IDC_GAME_FOLDER                 1188
#define IDC_TEXTURE_FOLDER              1189
#define IDC_TEXTURE_FOLDER_BUTTON       1190
#define IDC_PARTICLE_FOLDER             1191
#define IDC_PARTICLE_FOLDER_BUTTON      1192
#define IDC_PARTICLE_TEXTURE_FOLDER     1193
#define IDC_PARTICLE_TEXTURE_FOLDER_BUTTON 1194
#define IDC_MATERIAL_FOLDER             1195
#define IDC_MATERIAL_FOLDER_BUTTON      1196
#define IDC_BACKGROUND_TEXTURE          1197
#define IDC_FOLDER_EXAMPLE              1198
#define IDC_AUTO_OPEN_FILE              1199
#define IDC_NO_SAVE_MESH                1200
#define IDC_BACKGROUND_TEXTURE_BUTTON   1201
#define IDC_SOUNDS_FOLDER               1202
#define IDC_SOUNDS_FOLDER_BUTTON        1203
#define IDC_BRUSHES_FOLDER              1204
#define IDC_ONE_DIRECTORY               1205
#define IDC_BRUSHES_FOLDER_BUTTON       1207
// Colour 0 is 1215 but colour 1 is 1217, so adding an index to this id fails from 1 onwards. For 1
// to 6 the id is 1216 plus the index, which gives 1222 for colour 6.
#define IDC_BONE_COLOR_0                1215
#define IDC_BONE_COLOR_1                1217
#define IDC_BONE_COLOR_2                1218
#define IDC_BONE_COLOR_3                1219
#define IDC_BONE_COLOR_4                1220
#define IDC_BONE_COLOR_5                1221
#define IDC_BONE_COLOR_6                1222
#define IDC_BRUSH_THUMBNAIL_STRING      1264

// Controls of the animation dialog
#define IDC_BROWSE_SOUND_FILE           1225
#define IDC_ANIMATION_TREE              1226
#define IDC_INSERT_ENTRY                1227
#define IDC_REMOVE_ENTRY                1228
#define IDC_ANIMATION_EMITTER           1230
#define IDC_ENTRY_TIME                  1231
#define IDC_ANIMATION_EMITTER_LABEL     1232
#define IDC_ENTRY_TIME_LABEL            1233
#define IDC_USE_ANIMATION_TIME          1234
#define IDC_SAVE_ANIMATION              1235
#define IDC_ENTRY_FILE                  1236
#define IDC_OPEN_ANIMATION              1237
#define IDC_SAVE_ANIMATION_AS           1238
#define IDC_3D_SOUND                    1239
#define IDC_SOUND_PARAMETER_1           1240
#define IDC_SOUND_PARAMETER_1_LABEL     1241
#define IDC_SOUND_PARAMETER_2           1242
#define IDC_SOUND_PARAMETER_2_LABEL     1243
#define IDC_LOOP_COUNT                  1244
#define IDC_SOUND_GROUP                 1245
#define IDC_LOOP_COUNT_LABEL            1246
#define IDC_ENTRY_FILE_LABEL            1247
// Shares 1248 with IDC_WELD_RADIUS of the functions window. That works as long as each is looked
// up through its own dialog and the two controls are never placed in one.
#define IDC_CLOSE_ANIMATION             1248
#define IDC_RESCALE_RATIO               1262
#define IDC_RESCALE                     1263

// Controls of the functions window
#define IDC_PIXELS_PER_METER            1107
#define IDC_PIXELS_U                    1108
#define IDC_PIXELS_V                    1109
#define IDC_PIXELS_LOCK                 1110
#define IDC_UV_TEXT                     1111
#define IDC_ZBUFFER_SLIDER              1112
#define IDC_ZBUFFER_LABEL               1113
#define IDC_XY_TEXT                     1114
#define IDC_ANIMATED                    1115
#define IDC_TIME_SLIDER                 1116
#define IDC_SHADERS_AND_PARTICLES       1117
#define IDC_CENTERED                    1118
// This window reuses numbers of other dialogs: 1204 and 1207 also occur in the settings dialog and
// 1209 in the About box. Code that handles these ids must know which window sent them.
#define IDC_TIME_DISPLAY                1204
#define IDC_TIME_SCALE                  1206
#define IDC_TIME_SCALE_SPIN             1207
#define IDC_SPEED_1                     1208
#define IDC_SPEED_2                     1209
#define IDC_SPEED_HALF                  1210
#define IDC_EMITTER_NUMBER              1211
#define IDC_EMITTER_SPIN                1212
#define IDC_ALPHA                       1213
#define IDC_ALPHA_SPIN                  1214
#define IDC_MOVE_STEP                   1224
#define IDC_WELD_RADIUS                 1248
#define IDC_WELD_CIRCLE                 1251
// The three levels are consecutive from 1257, so a level's id is 1257 plus its number; level 2 is
// 1259. The automatic choice follows directly at 1260 and would be hit by an index of 3.
#define IDC_LEVEL_0                     1257
#define IDC_LEVEL_1                     1258
#define IDC_LEVEL_2                     1259
#define IDC_AUTO_LEVEL                  1260
#define IDC_FACE_COUNT                  1261
