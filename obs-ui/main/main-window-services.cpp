#include "main-window-services.hpp"

#include "host-info.hpp"

#include <libwidgetkit/VTOViews.h>

#include <QDialog>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyle>
#include <QWidget>

#include <mutex>

namespace {

std::mutex g_adapter_mutex;
std::string g_adapter_name;

} // namespace

QString get_windows_version_string()
{
	const auto v = kernel_version_numbers();
	return QStringLiteral("Linux %1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}

std::string current_adapter_name()
{
	std::lock_guard lock(g_adapter_mutex);
	return g_adapter_name;
}

void set_current_adapter_name(const std::string &name)
{
	std::lock_guard lock(g_adapter_mutex);
	g_adapter_name = name;
}

bool main_window_closing()
{
	return vto_is_main_window_closing();
}

bool close_main_view(QWidget *view)
{
	if (vto_is_main_window_closing())
		return true;
	vto_set_main_window_closing(true);
	return view ? view->close() : false;
}

bool is_valid_email(const QString &text)
{
	static const QRegularExpression re(QStringLiteral(
		R"(^[A-Za-z0-9_!#$%&'*+/=?`{|}~^\\-]+(?:\.[A-Za-z0-9_!#$%&'*+/=?`{|}~^\\-]+)*@(?:[A-Za-z0-9-]+\.)+[A-Za-z]{2,}$)"));
	return re.match(text).hasMatch();
}

bool is_valid_password(const QString &text)
{
	// Not anchored: the upper bound only limits the match, not the text.
	static const QRegularExpression re(
		QStringLiteral(R"((?=.*[0-9])(?=.*[A-Za-z])(?=.*[_\-?/!@#$%^&*()+=,.\[\]{}<>:;'"~\\`]).{8,20})"));
	return re.match(text).hasMatch();
}

void accept_parent_dialog(QWidget *widget, bool ok)
{
	if (!ok || !widget)
		return;
	for (QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
		if (auto *dialog = qobject_cast<QDialog *>(w)) {
			dialog->done(1);
			return;
		}
	}
}

void repolish_widget(QWidget *widget)
{
	if (!widget)
		return;
	widget->style()->unpolish(widget);
	widget->style()->polish(widget);
}

QWidget *find_child_widget(QObject *parent, const QString &objectName)
{
	return parent ? parent->findChild<QWidget *>(objectName) : nullptr;
}

QWidget *set_current_stacked_page(QStackedWidget *stack, const QString &objectName)
{
	if (!stack)
		return nullptr;
	auto *page = stack->findChild<QWidget *>(objectName, Qt::FindChildrenRecursively);
	if (page)
		stack->setCurrentWidget(page);
	return page;
}
