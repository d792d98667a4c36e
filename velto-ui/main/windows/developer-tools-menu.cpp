#include "developer-tools-menu.hpp"

#include "host-info.hpp"
#include "log/log-wrappers.hpp"
#include "obs-app.hpp"

#include <QAction>
#include <QMainWindow>
#include <QMenu>

namespace {
constexpr const char *k_module = "main/dev-tools";
} // namespace

QMenu *main_window_tools_menu()
{
	QWidget *window = App() ? App()->MainWindowWidget() : nullptr;
	return window ? window->findChild<QMenu *>(QStringLiteral("menuTools")) : nullptr;
}

void add_tools_menu_separator()
{
	if (QMenu *menu = main_window_tools_menu())
		menu->addSeparator();
}

void add_developer_tools_menu()
{
	if (!product_setting(QStringLiteral("TestTools"), false).toBool())
		return;
	QMenu *menu = main_window_tools_menu();
	if (!menu)
		return;
	for (const char *name : {"Network Hook Tool", "Network Monitor Tool", "Error Code Transform Tool"}) {
		QAction *action = menu->addAction(QString::fromUtf8(name));
		QObject::connect(action, &QAction::triggered, [name]() {
			log_info(false, k_module, __FILE__, __LINE__, "%s is not available on this platform", name);
		});
	}
}
