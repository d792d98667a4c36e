// The background colours of the sources list's rows: the "ChangeBG" menu
// with its presets and recent custom colours, the custom-colour dialog, and
// the list of recent colours the collection keeps.

#include "window-basic-main.hpp"

#include "common/ColorSelectNew.h"
#include "locale.hpp"
#include "source-item-styles.hpp"
#include "source-tree-item.hpp"
#include "source-tree-model.hpp"
#include "source-tree.hpp"

#include <libwidgetkit/VTOColorDialogView.h>

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWidgetAction>

#include <vector>

namespace {

constexpr int k_color_buttons = 8;
constexpr int k_recent_colors_kept = 8;
// The first colour the dialog offers for an item without a custom one.
constexpr const char *k_first_custom_color = "#55FF0000";

// The picker's preset buttons; the rows show the same hues, see-through.
const char *const k_preset_button_colors[k_color_buttons] = {"#9e3737", "#9e9e37", "#379e37", "#6fd96f",
							     "#379e9e", "#37379e", "#373737", "#63676f"};

QString colors_argb_name(const QColor &color)
{
	return color.name(QColor::HexArgb);
}

ColorButton *colors_find_button(const QWidget *root, const char *prefix, int number)
{
	if (!root)
		return nullptr;
	return root->findChild<ColorButton *>(QString::fromLatin1(prefix) + QString::number(number));
}

// Unmarks the row of buttons, then marks chosen when it is one of them.
void colors_mark_row(const QWidget *root, const char *prefix, ColorButton *chosen)
{
	for (int n = 1; n <= k_color_buttons; ++n)
		if (ColorButton *button = colors_find_button(root, prefix, n))
			button->SetSelected(button == chosen);
}

void colors_store(obs_sceneitem_t *item, int preset, const QString &color)
{
	if (!item)
		return;
	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(item);
	obs_data_set_int(settings, "color-preset", preset);
	obs_data_set_string(settings, "color", color.toUtf8().constData());
}

} // namespace

QMenu *OBSBasic::BuildColorMenu(QMenu *menu, QWidgetAction *widgetAction, QWidget *picker, obs_sceneitem_t *item)
{
	OBSDataAutoRelease settings = item ? obs_sceneitem_get_private_settings(item) : obs_data_create();
	obs_data_set_default_int(settings, "color-preset", 0);
	const int preset = int(obs_data_get_int(settings, "color-preset"));
	const QString custom = QString::fromUtf8(obs_data_get_string(settings, "color"));

	QAction *none = menu->addAction(lookup_text("NoColor"));
	none->setCheckable(true);
	none->setProperty("bgColor", 0);
	none->setChecked(preset == 0);
	connect(none, &QAction::triggered, this, &OBSBasic::ColorChange);

	QAction *customAction = menu->addAction(lookup_text("CustomColor"));
	customAction->setCheckable(true);
	customAction->setProperty("bgColor", 1);
	customAction->setChecked(preset == 1);
	connect(customAction, &QAction::triggered, this, &OBSBasic::ColorChange);

	menu->addSeparator();

	if (auto *select = qobject_cast<ColorSelectNew *>(picker))
		select->LoadRecentColors(recentSourceColors);
	if (picker) {
		picker->setAttribute(Qt::WA_MouseTracking);
		if (widgetAction)
			widgetAction->setDefaultWidget(picker);
	}

	for (int n = 1; n <= k_color_buttons; ++n) {
		ColorButton *button = colors_find_button(picker, "preset", n);
		if (!button)
			continue;
		button->SetSelected(preset == n + 1);
		button->SetColor(QString::fromLatin1(k_preset_button_colors[n - 1]));
		button->setProperty("bgColor", n);
		connect(button, &QAbstractButton::released, this, &OBSBasic::ColorChange);
	}
	for (int n = 1; n <= k_color_buttons; ++n) {
		ColorButton *button = colors_find_button(picker, "custom", n);
		if (!button)
			continue;
		button->SetSelected(preset == 1 && button->property("bgColor").toString() == custom);
		connect(button, &QAbstractButton::released, this, &OBSBasic::ColorChange);
	}

	if (widgetAction)
		menu->addAction(widgetAction);
	if (item)
		menu->setProperty("sceneItemId", qlonglong(obs_sceneitem_get_id(item)));
	return menu;
}

void OBSBasic::ColorChange()
{
	SourceTree *tree = SourceList();
	const QModelIndexList selection = GetSelectedSourceIndexes();
	if (!tree || selection.isEmpty())
		return;
	QObject *from = sender();

	if (auto *button = qobject_cast<ColorButton *>(from)) {
		const QString name = button->objectName();
		const QWidget *window = button->window();
		if (name.contains(QLatin1String("preset"))) {
			const int number = button->property("bgColor").toInt();
			if (number < 1 || number > k_color_buttons)
				return;
			for (const QModelIndex &index : selection) {
				if (SourceTreeItem *row = tree->RowWidget(index.row()))
					row->ApplyItemColorStyle(int(ItemColorStyle::Preset),
								 QString::number(number - 1));
				colors_store(tree->GetStm()->ItemAt(index.row()), number + 1, QString());
			}
			colors_mark_row(window, "preset", button);
			colors_mark_row(window, "custom", nullptr);
		} else if (name.contains(QLatin1String("custom"))) {
			const QColor color(button->property("bgColor").toString());
			if (!color.isValid())
				return;
			ApplyCustomColorToRows(color, selection);
			colors_mark_row(window, "custom", button);
			colors_mark_row(window, "preset", nullptr);
		} else {
			return;
		}
		SaveProject();
		return;
	}

	auto *action = qobject_cast<QAction *>(from);
	if (!action)
		return;
	const int choice = action->property("bgColor").toInt();
	if (choice == 1) {
		OpenCustomColorDialog(selection);
		return;
	}
	for (const QModelIndex &index : selection) {
		if (SourceTreeItem *row = tree->RowWidget(index.row()))
			row->ApplyItemColorStyle(int(ItemColorStyle::Default), QString());
		colors_store(tree->GetStm()->ItemAt(index.row()), choice, QString());
	}
	SaveProject();
}

void OBSBasic::OpenCustomColorDialog(const QModelIndexList &selection)
{
	SourceTree *tree = SourceList();
	if (!tree)
		return;
	// The list may rebuild its rows while the dialog is open: the selection
	// is kept as items and found again, the previewed row is used only while
	// the list still shows it.
	std::vector<OBSSceneItem> chosen;
	for (const QModelIndex &index : selection)
		if (OBSSceneItem item = tree->GetStm()->ItemAt(index.row()))
			chosen.push_back(item);
	const OBSSceneItem current = GetCurrentSceneItem();
	const QPointer<QWidget> previewRow = GetItemWidgetFromSceneItem(current);
	const QString previousSheet = previewRow ? previewRow->styleSheet() : QString();
	const auto shownRow = [this, previewRow, current]() -> SourceTreeItem * {
		if (!previewRow || GetItemWidgetFromSceneItem(current) != previewRow)
			return nullptr;
		return qobject_cast<SourceTreeItem *>(previewRow.data());
	};

	OBSDataAutoRelease settings = obs_sceneitem_get_private_settings(current);
	QString initial = QString::fromUtf8(obs_data_get_string(settings, "color"));
	if (initial.isEmpty())
		initial = QString::fromLatin1(k_first_custom_color);

	auto *dialog = new VTOColorDialogView(this);
	dialog->setWindowTitle(lookup_text("CustomColor"));
	dialog->setAttribute(Qt::WA_DeleteOnClose);
	dialog->setOption(QColorDialog::ShowAlphaChannel);
	dialog->setCurrentColor(QColor(initial));

	connect(dialog, &QColorDialog::currentColorChanged, this, [shownRow](const QColor &color) {
		if (!color.isValid())
			return;
		if (SourceTreeItem *row = shownRow())
			row->ApplyItemColorStyle(int(ItemColorStyle::Custom), colors_argb_name(color));
	});
	connect(dialog, &QColorDialog::colorSelected, this, [this, tree, chosen](const QColor &color) {
		if (!color.isValid())
			return;
		QModelIndexList indexes;
		for (const OBSSceneItem &item : chosen)
			for (int row = 0; row < tree->Count(); ++row)
				if (tree->GetStm()->ItemAt(row) == item)
					indexes.append(tree->model()->index(row, 0));
		ApplyCustomColorToRows(color, indexes);
		AddRecentColor(colors_argb_name(color));
	});
	connect(dialog, &QDialog::rejected, this, [shownRow, previousSheet] {
		if (SourceTreeItem *row = shownRow()) {
			row->setStyleSheet(previousSheet);
			row->SetStatus("normal");
		}
	});
	dialog->exec();
}

void OBSBasic::ApplyCustomColorToRows(const QColor &color, const QModelIndexList &indexes)
{
	SourceTree *tree = SourceList();
	if (!tree || !color.isValid())
		return;
	const QString name = colors_argb_name(color);
	for (const QModelIndex &index : indexes) {
		if (SourceTreeItem *row = tree->RowWidget(index.row()))
			row->ApplyItemColorStyle(int(ItemColorStyle::Custom), name);
		colors_store(tree->GetStm()->ItemAt(index.row()), 1, name);
	}
	SaveProject();
}

QWidget *OBSBasic::GetItemWidgetFromSceneItem(obs_sceneitem_t *sceneItem)
{
	SourceTree *tree = SourceList();
	if (!tree || !sceneItem)
		return nullptr;
	const int64_t id = obs_sceneitem_get_id(sceneItem);
	obs_scene_t *scene = obs_sceneitem_get_scene(sceneItem);
	for (int row = 0; row < tree->Count(); ++row) {
		// Ids count per scene: a group's items share them with the top level.
		const OBSSceneItem listed = tree->GetStm()->ItemAt(row);
		if (obs_sceneitem_get_id(listed) != id || obs_sceneitem_get_scene(listed) != scene)
			continue;
		SourceTreeItem *widget = tree->RowWidget(row);
		if (widget && widget->GetSceneItem().Get() == listed.Get())
			return widget;
	}
	return nullptr;
}

void OBSBasic::AddRecentColor(const QString &colorName)
{
	if (colorName.isEmpty())
		return;
	if (!recentSourceColors)
		recentSourceColors = obs_data_create();
	const QByteArray name = colorName.toUtf8();
	OBSDataAutoRelease entry = obs_data_create();
	obs_data_set_string(entry, "color", name.constData());

	OBSDataArrayAutoRelease order = obs_data_get_array(recentSourceColors, "color-order");
	if (!order) {
		order = obs_data_array_create();
		obs_data_array_push_back(order, entry);
		obs_data_set_array(recentSourceColors, "color-order", order);
		SaveProject();
		return;
	}
	const size_t count = obs_data_array_count(order);
	for (size_t i = 0; i < count; ++i) {
		OBSDataAutoRelease listed = obs_data_array_item(order, i);
		// A colour already listed keeps its place.
		if (name == obs_data_get_string(listed, "color"))
			return;
	}
	obs_data_array_insert(order, 0, entry);
	while (obs_data_array_count(order) > size_t(k_recent_colors_kept))
		obs_data_array_erase(order, obs_data_array_count(order) - 1);
	SaveProject();
}
