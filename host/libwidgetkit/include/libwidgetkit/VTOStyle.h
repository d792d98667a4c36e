#pragma once
// Style sheets from the Qt resource folder ":/resource/css/<name>.css".
//
// Pixel sizes followed by the marker "/*hdpi*/" (e.g. "font-size: 14px /*hdpi*/;")
// are multiplied by the screen's text scale: its logical DPI over 96. Qt
// already maps style-sheet pixels to device pixels by the device pixel ratio,
// so scaling by that ratio again would double the size on a HiDPI screen;
// the logical DPI is the part Qt leaves to us (a desktop's font scaling).
// Scaled values are rounded half away from zero; a non-zero size stays at
// least 1px.

#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

// The text of a sheet, scaled for `scale`; empty when the resource is missing.
QString vto_load_css(const QString &name, double scale = 1.0);
QString vto_scale_hdpi_css(const QString &css, double scale);
// The scale applied to a widget's sheets (its screen, else the primary one).
double vto_css_scale_factor(const QWidget *widget);
// A size given in 96-DPI pixels, scaled as the widget's sheets are.
QSize vto_calc_size(const QWidget *widget, const QSize &size);

// Appends the named sheets to the widget's own style sheet.
void vto_add_css(QWidget *widget, const QStringList &names);
// Replaces the widget's style sheet with the named sheets.
void vto_set_css(QWidget *widget, const QStringList &names);
// Appends the named sheets to the application's style sheet.
void vto_add_global_css(const QStringList &names);

// Re-polishes a widget so property selectors are evaluated again; with a
// property name the property is set first.
void vto_flush_style(QWidget *widget);
void vto_flush_style(QWidget *widget, const char *property, const QVariant &value);
// Re-polishes the widget and its descendants down to `depth` levels (-1: all).
void vto_flush_style_recursive(QWidget *widget, int depth = -1);
