#pragma once
// The developer tools of the Tools menu, shown when the product setting
// "TestTools" is true.

// Adds "Network Hook Tool", "Network Monitor Tool" and "Error Code Transform
// Tool" to the Tools menu when the tools are on.
void add_developer_tools();
