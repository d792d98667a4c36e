/*
 * Loads style sheets from the resources, scales marked pixel values for the screen and applies the
 * result to a widget or the whole application. Each sheet goes through vto_load_css and
 * vto_scale_hdpi_css before load_sheets joins them. The scale is taken at loading, so a sheet
 * already set does not follow a later change of screen.
 */
#include "libwidgetkit/VTOStyle.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <cmath>

namespace {

QString sheet_path(const QString &name)
{
	return QStringLiteral(":/resource/css/%1.css").arg(name);
}

QString load_sheets(const QStringList &names, double scale)
{
	QString css;
	for (const QString &name : names) {
		const QString sheet = vto_load_css(name, scale);
		// A missing or empty sheet is skipped; the others still apply.
		if (sheet.isEmpty())
			continue;
		if (!css.isEmpty())
			css += QLatin1Char('\n');
		css += sheet;
	}
	return css;
}

QString scaled_number(double value, double scale)
{
	double scaled = std::round(value * scale); // half away from zero
	// A length that is not zero never rounds away: 1 at a scale of 0.4 would become 0 and a thin
	// border would vanish, so it stays 1, and -1 stays -1.
	if (value != 0.0 && scaled == 0.0)
		scaled = value > 0 ? 1.0 : -1.0;
	return QString::number(static_cast<long long>(scaled));
}

} // namespace

QString vto_scale_hdpi_css(const QString &css, double scale)
{
	// Matches only numbers whose px is followed by the hdpi marker: at 1.5 a marked 10px becomes
	// 15px, an unmarked one stays 10px.
	static const QRegularExpression marked(QStringLiteral(R"((-?\d+(?:\.\d+)?)px(\s*)/\*\s*hdpi\s*\*/)"));
	QString result;
	result.reserve(css.size());
	qsizetype last = 0;
	auto it = marked.globalMatch(css);
	while (it.hasNext()) {
		const QRegularExpressionMatch match = it.next();
		result += QStringView(css).mid(last, match.capturedStart() - last);
		result += scaled_number(match.captured(1).toDouble(), scale);
		result += QLatin1String("px");
		result += match.captured(2);
		// The marker is written back, so passing the result through again would scale it a second
		// time.
		result += QLatin1String("/*hdpi*/");
		last = match.capturedEnd();
	}
	result += QStringView(css).mid(last);
	return result;
}

QString vto_load_css(const QString &name, double scale)
{
	QFile file(sheet_path(name));
	if (!file.open(QIODevice::ReadOnly)) {
		qWarning("style sheet %s is missing", qUtf8Printable(name));
		return {};
	}
	return vto_scale_hdpi_css(QString::fromUtf8(file.readAll()), scale);
}

double vto_css_scale_factor(const QWidget *widget)
{
	const QScreen *screen = widget ? widget->screen() : nullptr;
	if (!screen)
		screen = QGuiApplication::primaryScreen();
	if (!screen)
		return 1.0;
	// 96 dots per inch is the base: 144 gives 1.5.
	const double scale = screen->logicalDotsPerInch() / 96.0;
	return scale > 0.0 ? scale : 1.0;
}

QSize vto_calc_size(const QWidget *widget, const QSize &size)
{
	const double scale = vto_css_scale_factor(widget);
	return QSize(qRound(size.width() * scale), qRound(size.height() * scale));
}

void vto_add_css(QWidget *widget, const QStringList &names)
{
	if (!widget)
		return;
	const QString css = load_sheets(names, vto_css_scale_factor(widget));
	if (css.isEmpty())
		return;
	const QString own = widget->styleSheet();
	// The new rules come last, so they win over existing ones of equal weight. A second call with
	// the same names appends the text again.
	widget->setStyleSheet(own.isEmpty() ? css : own + QLatin1Char('\n') + css);
}

void vto_set_css(QWidget *widget, const QStringList &names)
{
	// Replaces the widget's own sheet; if nothing loads, the sheet ends up empty.
	if (widget)
		widget->setStyleSheet(load_sheets(names, vto_css_scale_factor(widget)));
}

void vto_add_global_css(const QStringList &names)
{
	auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
	if (!app)
		return;
	const QString css = load_sheets(names, vto_css_scale_factor(nullptr));
	if (css.isEmpty())
		return;
	const QString own = app->styleSheet();
	app->setStyleSheet(own.isEmpty() ? css : own + QLatin1Char('\n') + css);
}

void vto_flush_style(QWidget *widget)
{
	if (!widget)
		return;
	QStyle *style = widget->style();
	// Qt does not match property selectors again when a property changes; polishing anew makes it
	// do so.
	style->unpolish(widget);
	style->polish(widget);
	widget->update();
}

void vto_flush_style(QWidget *widget, const char *property, const QVariant &value)
{
	if (!widget)
		return;
	if (property)
		widget->setProperty(property, value);
	vto_flush_style(widget);
}

void vto_flush_style_recursive(QWidget *widget, int depth)
{
	if (!widget)
		return;
	vto_flush_style(widget);
	if (depth == 0)
		return;
	const auto children = widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
	// A negative depth goes all the way down; 1 stops after the direct children.
	for (QWidget *child : children)
		vto_flush_style_recursive(child, depth < 0 ? -1 : depth - 1);
}
