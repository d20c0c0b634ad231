#pragma once

class CWnd;

// Creates every tool window at its stored place, owned by the main frame
// (the 3D View without owner), shown or hidden as each one starts.
void CreateToolWindows(CWnd* mainFrame);
