// The Hotkeys page of the settings dialog: built on first view, saved through libobs.

#include "window-basic-settings.hpp"

#include "hotkey-edit.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "qt-wrappers.hpp"
#include "ui_OBSBasicSettings.h"
#include "window-basic-main-output-handlers.hpp"
#include "window-basic-main-outputs.hpp"
#include "window-basic-main.hpp"

#include <libobs-vto/vertical-canvas.h>

#include <QFormLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_map>

namespace {

constexpr const char *hkp_module = "setting";
constexpr int hkp_name_limit = 80;

// What one enumerated hotkey holds, with its registerer held while the page
// is built (a hotkey may go on another thread meanwhile).
struct HkpHotkey {
	obs_hotkey_id id = OBS_INVALID_HOTKEY_ID;
	std::string name;
	QString description;
	obs_hotkey_registerer_t type = OBS_HOTKEY_REGISTERER_FRONTEND;
	obs_hotkey_id partner = OBS_INVALID_HOTKEY_ID;
	OBSSource source;
	OBSOutput output;
	OBSEncoder encoder;
	OBSService service;
};

// A row of one group: the object's name and the row's hotkey.
struct HkpGroupRow {
	std::string name;
	int spec = -1;
};

// Rows are at least 40 pixels apart: a pitch of 25 fills the view with room
// for the groups' headers.
constexpr int hkp_first_rows = 16;
constexpr int hkp_row_pitch = 25;
constexpr int hkp_chunk_rows = 24;
constexpr int hkp_deleted_rows = 40;

std::string hkp_name(const char *name)
{
	return name ? name : "";
}

QString hkp_elided(const std::string &name)
{
	QString text = QString::fromStdString(name);
	if (text.size() >= hkp_name_limit)
		text = text.left(hkp_name_limit) + QStringLiteral("...");
	return text;
}

void hkp_collect(QFormLayout *layout, QHash<quint64, QList<std::pair<OBSHotkeyLabel *, OBSHotkeyEdit *>>> &byCombo,
		 QList<OBSHotkeyLabel *> &labels, bool &found)
{
	for (int row = 0; row < layout->rowCount(); ++row) {
		QLayoutItem *labelItem = layout->itemAt(row, QFormLayout::LabelRole);
		if (!labelItem) {
			QLayoutItem *span = layout->itemAt(row, QFormLayout::SpanningRole);
			auto *tabs = span ? qobject_cast<QTabWidget *>(span->widget()) : nullptr;
			if (tabs && tabs->count() == 2) {
				for (int tab = 0; tab < 2; ++tab)
					if (auto *form = qobject_cast<QFormLayout *>(tabs->widget(tab)->layout()))
						hkp_collect(form, byCombo, labels, found);
			}
			continue;
		}
		auto *label = qobject_cast<OBSHotkeyLabel *>(labelItem->widget());
		if (!label || !label->bindingWidget)
			continue;
		labels.append(label);
		for (const QPointer<OBSHotkeyEdit> &edit : label->bindingWidget->bindingEdits) {
			if (!edit)
				continue;
			edit->duplicate = false;
			if (obs_key_combination_is_empty(edit->combo))
				continue;
			const quint64 key = (quint64(edit->combo.modifiers) << 32) | quint32(edit->combo.key);
			auto &users = byCombo[key];
			for (const auto &[otherLabel, otherEdit] : users) {
				if (otherLabel == label->pairLabel.data())
					continue;
				otherEdit->duplicate = true;
				edit->duplicate = true;
				found = true;
			}
			users.append({label, edit.data()});
		}
	}
}

// A few rows a turn of the event loop, so that the page in view answers
// meanwhile; the last turn deletes the page itself.
void hkp_delete_in_slices(QPointer<QWidget> page)
{
	if (!page)
		return;
	QMetaObject::invokeMethod(
		page,
		[page] {
			int deleted = 0;
			// From the front: a parent's first child goes without moving the others.
			while (deleted < hkp_deleted_rows * 2) {
				const QObjectList &children = page->children();
				auto first = std::find_if(children.begin(), children.end(),
							  [](QObject *child) { return child->isWidgetType(); });
				if (first == children.end())
					break;
				delete *first;
				++deleted;
			}
			if (deleted < hkp_deleted_rows * 2)
				delete page.data();
			else
				hkp_delete_in_slices(page);
		},
		Qt::QueuedConnection);
}

} // namespace

// One shown hotkey: what its row needs, and the label once made.
struct HkpRowSpec {
	obs_hotkey_id id = OBS_INVALID_HOTKEY_ID;
	std::string name;
	QString description;
	bool frontend = false;
	std::vector<obs_key_combination_t> bindings;
	obs_hotkey_id partner = OBS_INVALID_HOTKEY_ID;
	int pairSpec = -1;
	QPointer<OBSHotkeyLabel> label;
};

// One step of the page in its order: a gap, a group's header, a group's
// two dual-output tabs, or a row (target 1 and 2: the tabs' forms).
struct HkpStep {
	enum Kind { Spacer, Header, Tabs, Row } kind;
	int spec;
	int target;
	QString text;
};

struct OBSBasicSettings::HotkeyRowBuild {
	QPointer<QWidget> container;
	QPointer<QFormLayout> form;
	std::vector<HkpRowSpec> specs;
	std::vector<int> rowless;
	std::vector<HkpStep> steps;
	size_t next = 0;
	QPointer<QFormLayout> horizontalForm;
	QPointer<QFormLayout> verticalForm;
};

bool OBSBasicSettings::isSourceHotkeyHidden(obs_source_t *source, const char *name)
{
	if (!source || !name)
		return false;
	OBSDataAutoRelease settings = obs_source_get_private_settings(source);
	if (!obs_data_get_bool(settings, "hotkey_invisible"))
		return false;
	OBSDataArrayAutoRelease invisible = obs_data_get_array(settings, "invisible_lists");
	const size_t count = obs_data_array_count(invisible);
	for (size_t i = 0; i < count; ++i) {
		OBSDataAutoRelease item = obs_data_array_item(invisible, i);
		const char *hidden = obs_data_get_string(item, "hotkey_name");
		if (hidden && std::strcmp(hidden, name) == 0)
			return true;
	}
	return false;
}

bool OBSBasicSettings::ScanDuplicateHotkeys(QFormLayout *layout)
{
	if (!layout)
		return false;
	QHash<quint64, QList<std::pair<OBSHotkeyLabel *, OBSHotkeyEdit *>>> byCombo;
	QList<OBSHotkeyLabel *> labels;
	bool found = false;
	hkp_collect(layout, byCombo, labels, found);
	for (OBSHotkeyLabel *label : labels) {
		if (!label->bindingWidget)
			continue;
		for (const QPointer<OBSHotkeyEdit> &edit : label->bindingWidget->bindingEdits)
			if (edit)
				edit->RefreshDuplicateMark();
	}
	return found;
}

void OBSBasicSettings::searchHotkeys(const QString &text, obs_key_combination_t combo)
{
	if (ui->hotkeyFormLayout->rowCount() == 0)
		return;
	ui->hotkeyScrollArea->ensureVisible(0, 0, 50, 50);
	// Before the first build the row is the waiting text, which has no rows.
	QLayoutItem *first = ui->hotkeyFormLayout->itemAt(0, QFormLayout::SpanningRole);
	if (!first)
		first = ui->hotkeyFormLayout->itemAt(0, QFormLayout::FieldRole);
	QWidget *rows = first ? first->widget() : nullptr;
	if (auto *inner = rows ? qobject_cast<QFormLayout *>(rows->layout()) : nullptr)
		filterHotkeyRows(inner, text, combo);
}

void OBSBasicSettings::filterHotkeyRows(QFormLayout *layout, const QString &text, obs_key_combination_t combo)
{
	if (!layout)
		return;
	// One relayout for the whole pass, not one per row shown or hidden.
	layout->setEnabled(false);
	const QString needle = text.toLower();
	const bool byKey = !obs_key_combination_is_empty(combo);
	auto setShown = [](QWidget *widget, bool shown) {
		if (widget->isHidden() != shown)
			return;
		QLayout *own = widget->layout();
		if (own)
			own->setEnabled(false);
		widget->setVisible(shown);
		if (own)
			own->setEnabled(true);
	};
	for (int row = 0; row < layout->rowCount(); ++row) {
		QLayoutItem *labelItem = layout->itemAt(row, QFormLayout::LabelRole);
		if (!labelItem) {
			QLayoutItem *span = layout->itemAt(row, QFormLayout::SpanningRole);
			if (auto *tabs = span ? qobject_cast<QTabWidget *>(span->widget()) : nullptr)
				for (int tab = 0; tab < tabs->count(); ++tab)
					if (QWidget *page = tabs->widget(tab))
						filterHotkeyRows(qobject_cast<QFormLayout *>(page->layout()), text,
								 combo);
			continue;
		}
		auto *label = qobject_cast<OBSHotkeyLabel *>(labelItem->widget());
		QLayoutItem *fieldItem = layout->itemAt(row, QFormLayout::FieldRole);
		QWidget *field = fieldItem ? fieldItem->widget() : nullptr;
		if (!label || !field)
			continue;
		bool shown = needle.isEmpty() || label->property("fullName").toString().toLower().contains(needle);
		if (shown && byKey) {
			shown = false;
			if (OBSHotkeyWidget *bindings = label->bindingWidget)
				for (const QPointer<OBSHotkeyEdit> &edit : bindings->bindingEdits)
					if (edit && !obs_key_combination_is_empty(edit->combo) &&
					    edit->combo == combo) {
						shown = true;
						break;
					}
		}
		setShown(label, shown);
		setShown(field, shown);
	}
	layout->setEnabled(true);
	layout->activate();
}

void OBSBasicSettings::searchHotkeysByKey(obs_key_combination_t combo)
{
	// Both controls change, the page is filtered once.
	{
		const QSignalBlocker searchBlocker(ui->hotkeyFilterSearch);
		const QSignalBlocker inputBlocker(ui->hotkeyFilterInput);
		ui->hotkeyFilterSearch->setText(QString());
		ui->hotkeyFilterInput->HandleNewKey(combo);
	}
	ui->pushButton->setEnabled(false);
	emit ui->hotkeyFilterInput->KeyChanged(ui->hotkeyFilterInput->combo);
}

void OBSBasicSettings::on_hotkeyFilterSearch_textChanged(const QString &text)
{
	ui->pushButton->setEnabled(!text.isEmpty());
	searchHotkeys(text, ui->hotkeyFilterInput->combo);
}

void OBSBasicSettings::on_hotkeyFilterInput_KeyChanged(obs_key_combination_t combo)
{
	ui->hotkeyFilterReset->setEnabled(!obs_key_combination_is_empty(combo));
	searchHotkeys(ui->hotkeyFilterSearch->text(), combo);
}

void OBSBasicSettings::on_hotkeyFilterReset_clicked()
{
	// The filter's edit starts empty: back to it, announced, refilters.
	ui->hotkeyFilterInput->ResetKey();
}

void OBSBasicSettings::on_pushButton_clicked()
{
	ui->hotkeyFilterSearch->setText(QString());
	ui->hotkeySearchLabel->setFocus();
}

void OBSBasicSettings::LoadHotkeysOnSelection()
{
	setCursor(Qt::BusyCursor);
	QTimer::singleShot(1, this, [this] {
		log_info(false, hkp_module, __FILE__, __LINE__, "singleShot LoadHotkeySettings");
		LoadHotkeySettings();
	});
}

void OBSBasicSettings::ReloadHotkeys(obs_hotkey_id ignoreKey)
{
	// Before the first build the flag asks nothing more: the first
	// selection builds the page anyway.
	if (hotkeysLoaded && ui->listWidget->currentRow() == HotkeysRow)
		LoadHotkeySettings(ignoreKey);
	else
		hotkeyReloadPending = true;
}

void OBSBasicSettings::LoadHotkeySettings(obs_hotkey_id ignoreKey)
{
	hotkeyReloadPending = false;
	QFormLayout *pageLayout = ui->hotkeyFormLayout;
	if (ui->pleaseWaitLabel && pageLayout->indexOf(ui->pleaseWaitLabel) >= 0)
		ui->pleaseWaitLabel->setVisible(true);
	ui->hotkeyScrollArea->ensureVisible(0, 0, 50, 50);

	hotkeys.clear();
	QPointer<QWidget> retired;
	if (pageLayout->rowCount() > 0) {
		QFormLayout::TakeRowResult taken = pageLayout->takeRow(0);
		QLayoutItem *item = taken.fieldItem ? taken.fieldItem : taken.labelItem;
		QWidget *widget = item ? item->widget() : nullptr;
		if (widget && widget == ui->pleaseWaitLabel) {
			QPointer<QLabel> wait = ui->pleaseWaitLabel;
			QMetaObject::invokeMethod(
				this,
				[wait] {
					if (wait)
						wait->setVisible(false);
				},
				Qt::QueuedConnection);
		} else if (widget) {
			retired = widget;
			// Its rows would each be taken out of the layout as they go.
			delete widget->layout();
			widget->setVisible(false);
		}
		delete taken.labelItem;
		delete taken.fieldItem;
	}
	ui->hotkeyScrollFrame->repaint();

	{
		const QSignalBlocker searchBlocker(ui->hotkeyFilterSearch);
		const QSignalBlocker inputBlocker(ui->hotkeyFilterInput);
		ui->hotkeyFilterSearch->clear();
		ui->hotkeyFilterInput->ResetKey();
	}
	ui->pushButton->setEnabled(false);
	ui->hotkeyFilterReset->setEnabled(false);

	const bool dualOutput = vto_is_dual_output_on();
	std::unordered_map<obs_hotkey_id, std::vector<obs_key_combination_t>> bindings;
	auto collectBinding = [](void *data, size_t, obs_hotkey_binding_t *binding) {
		auto *map = static_cast<std::unordered_map<obs_hotkey_id, std::vector<obs_key_combination_t>> *>(data);
		(*map)[obs_hotkey_binding_get_hotkey_id(binding)].push_back(
			obs_hotkey_binding_get_key_combination(binding));
		return true;
	};
	if (dualOutput)
		vto_enum_hotkey_bindings_all(collectBinding, &bindings);
	else
		obs_enum_hotkey_bindings(collectBinding, &bindings);

	auto *form = new QFormLayout;
	form->setVerticalSpacing(10);
	form->setHorizontalSpacing(20);
	form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
	form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
	form->setContentsMargins(0, 0, 0, 0);
	form->setSizeConstraint(QLayout::SetMinimumSize);
	// Made in the frame whose layout takes it: moved there later, every row
	// would be polished again under the dialog's style sheet.
	auto *container = new QWidget(ui->hotkeyScrollFrame);
	container->setVisible(false);
	container->setLayout(form);
	hotkeysContainer = container;
	hotkeysForm = form;

	// The registerers are taken while libobs holds its list; the widgets
	// are made after, outside its lock.
	std::vector<HkpHotkey> enumerated;
	auto collectHotkey = [](void *data, obs_hotkey_id id, obs_hotkey_t *key) {
		HkpHotkey hotkey;
		hotkey.id = id;
		const char *name = obs_hotkey_get_name(key);
		hotkey.name = name ? name : "";
		hotkey.description = QString::fromUtf8(obs_hotkey_get_description(key));
		hotkey.type = obs_hotkey_get_registerer_type(key);
		hotkey.partner = obs_hotkey_get_pair_partner_id(key);
		void *registerer = obs_hotkey_get_registerer(key);
		switch (hotkey.type) {
		case OBS_HOTKEY_REGISTERER_SOURCE:
			hotkey.source = OBSGetStrongRef(static_cast<obs_weak_source_t *>(registerer));
			break;
		case OBS_HOTKEY_REGISTERER_OUTPUT:
			hotkey.output = OBSGetStrongRef(static_cast<obs_weak_output_t *>(registerer));
			break;
		case OBS_HOTKEY_REGISTERER_ENCODER:
			hotkey.encoder = OBSGetStrongRef(static_cast<obs_weak_encoder_t *>(registerer));
			break;
		case OBS_HOTKEY_REGISTERER_SERVICE:
			hotkey.service = OBSGetStrongRef(static_cast<obs_weak_service_t *>(registerer));
			break;
		default:
			break;
		}
		static_cast<std::vector<HkpHotkey> *>(data)->push_back(std::move(hotkey));
		return true;
	};
	if (dualOutput)
		vto_enum_hotkeys_all(collectHotkey, &enumerated);
	else
		obs_enum_hotkeys(collectHotkey, &enumerated);

	// What each row shows is decided here, from the engine's data alone;
	// the widgets come after, in the rows' order.
	auto build = std::make_shared<HotkeyRowBuild>();
	build->container = container;
	build->form = form;
	std::vector<HkpGroupRow> outputs, scenes, sources, encoders, services;
	std::unordered_map<obs_hotkey_id, int> specOf;
	std::vector<obs_hotkey_id> pairIds;
	static const std::vector<obs_key_combination_t> noBindings;

	for (HkpHotkey &hotkey : enumerated) {
		if (hotkey.id == ignoreKey)
			continue;
		// Without dual output the vertical canvas and its items' hotkeys
		// are not in use.
		if (!dualOutput && hotkey.type == OBS_HOTKEY_REGISTERER_SOURCE && vto_is_vertical_hotkey_id(hotkey.id))
			continue;

		bool dropped = false;
		bool rowless = false;
		std::vector<HkpGroupRow> *group = nullptr;
		std::string groupName;
		switch (hotkey.type) {
		case OBS_HOTKEY_REGISTERER_FRONTEND:
			break;
		case OBS_HOTKEY_REGISTERER_SOURCE: {
			obs_source_t *source = hotkey.source;
			if (!source) {
				dropped = true;
				break;
			}
			obs_scene_t *scene = obs_scene_from_source(source);
			if ((scene && vto_is_vertical_scene(scene)) || obs_obj_is_private(source) ||
			    isSourceHotkeyHidden(source, hotkey.name.c_str())) {
				dropped = true;
				break;
			}
			const char *name = obs_source_get_name(source);
			if (scene) {
				group = &scenes;
				groupName = name ? name : "";
			} else if (name) {
				group = &sources;
				groupName = name;
			} else {
				rowless = true;
			}
			break;
		}
		case OBS_HOTKEY_REGISTERER_OUTPUT:
			if (hotkey.output) {
				group = &outputs;
				groupName = hkp_name(obs_output_get_name(hotkey.output));
			} else {
				dropped = true;
			}
			break;
		case OBS_HOTKEY_REGISTERER_ENCODER:
			if (hotkey.encoder) {
				group = &encoders;
				groupName = hkp_name(obs_encoder_get_name(hotkey.encoder));
			} else {
				dropped = true;
			}
			break;
		case OBS_HOTKEY_REGISTERER_SERVICE:
			if (hotkey.service) {
				group = &services;
				groupName = hkp_name(obs_service_get_name(hotkey.service));
			} else {
				dropped = true;
			}
			break;
		}
		if (dropped)
			continue;

		const int spec = static_cast<int>(build->specs.size());
		HkpRowSpec row;
		row.id = hotkey.id;
		row.name = hotkey.name;
		row.description = hotkey.description;
		row.frontend = hotkey.type == OBS_HOTKEY_REGISTERER_FRONTEND;
		auto found = bindings.find(hotkey.id);
		row.bindings = found == bindings.end() ? noBindings : found->second;
		row.partner = hotkey.partner;
		build->specs.push_back(std::move(row));
		specOf[hotkey.id] = spec;
		if (hotkey.partner != OBS_INVALID_HOTKEY_ID)
			pairIds.push_back(hotkey.id);

		if (rowless)
			build->rowless.push_back(spec);
		else if (group)
			group->push_back({std::move(groupName), spec});
		else
			build->steps.push_back({HkpStep::Row, spec, 0, {}});
	}

	// Pairs as the engine names them, each hotkey in at most one.
	for (obs_hotkey_id id : pairIds) {
		HkpRowSpec &self = build->specs[specOf[id]];
		if (self.pairSpec >= 0)
			continue;
		auto other = specOf.find(self.partner);
		if (other == specOf.end() || build->specs[other->second].pairSpec >= 0 || other->second == specOf[id])
			continue;
		self.pairSpec = other->second;
		build->specs[other->second].pairSpec = specOf[id];
	}

	auto addGroup = [&build](std::vector<HkpGroupRow> &rows, bool split) {
		if (rows.empty())
			return;
		build->steps.push_back({HkpStep::Spacer, -1, 0, {}});
		std::stable_sort(rows.begin(), rows.end(),
				 [](const HkpGroupRow &a, const HkpGroupRow &b) { return a.name < b.name; });
		const std::string *previous = nullptr;
		bool tabs = false;
		for (const HkpGroupRow &row : rows) {
			if (!previous || *previous != row.name) {
				previous = &row.name;
				build->steps.push_back({HkpStep::Spacer, -1, 0, {}});
				build->steps.push_back({HkpStep::Header, -1, 0, hkp_elided(row.name)});
				tabs = false;
			}
			const obs_hotkey_id id = build->specs[row.spec].id;
			if (!split || !vto_is_sceneitem_hotkey_id(id)) {
				build->steps.push_back({HkpStep::Row, row.spec, 0, {}});
				continue;
			}
			if (!tabs) {
				build->steps.push_back({HkpStep::Tabs, -1, 0, {}});
				tabs = true;
			}
			build->steps.push_back({HkpStep::Row, row.spec, vto_is_vertical_hotkey_id(id) ? 2 : 1, {}});
		}
	};
	addGroup(outputs, false);
	addGroup(scenes, dualOutput);
	addGroup(sources, dualOutput);
	addGroup(encoders, false);
	addGroup(services, false);

	hotkeyRowBuild = build;
	// The rows a page in view shows at once; the rest follow it.
	const int inView = std::max(hkp_first_rows, ui->hotkeyScrollArea->viewport()->height() / hkp_row_pitch);
	const bool allMade = BuildHotkeyRows(inView);

	QTimer::singleShot(1, this, [this] {
		log_info(false, hkp_module, __FILE__, __LINE__, "singleShot unsetCursor");
		unsetCursor();
	});
	hotkeysLoaded = true;
	form->update();
	pageLayout->addRow(container);

	// Shown in one step once the event loop ran, the scroll bar held back
	// until then so the page does not flicker.
	QPointer<QScrollArea> area = ui->hotkeyScrollArea;
	// The rows out of view and the old page's deletion wait until the new
	// page has been painted: deleting a page of 2,000 rows alone takes
	// longer than making the rows in view.
	QMetaObject::invokeMethod(
		container,
		[this, container, area, build, allMade, retired] {
			if (!area)
				return;
			area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
			QPointer<QScrollBar> bar = area->verticalScrollBar();
			bar->setVisible(false);
			container->setVisible(true);
			QMetaObject::invokeMethod(
				bar,
				[bar] {
					if (bar)
						bar->setVisible(true);
				},
				Qt::QueuedConnection);
			// Two turns on, after the page's paint, which comes last in the
			// next: the rows out of view, and the old page's deletion.
			QPointer<QWidget> page = container;
			QMetaObject::invokeMethod(
				this,
				[this, page, build, allMade, retired] {
					if (!allMade && page)
						QMetaObject::invokeMethod(
							page, [this, build] { ContinueHotkeyRows(build); },
							Qt::QueuedConnection);
					hkp_delete_in_slices(retired);
				},
				Qt::QueuedConnection);
		},
		Qt::QueuedConnection);
}

void OBSBasicSettings::ContinueHotkeyRows(const std::shared_ptr<HotkeyRowBuild> &build)
{
	// A rebuild since then made its own rows.
	if (hotkeyRowBuild != build)
		return;
	// Each turn lays out the whole form again: half as many rows as made so
	// far, so that the rows cost a few layouts, not one per small batch,
	// and the first turns after the page shows stay short.
	if (BuildHotkeyRows(std::max(hkp_chunk_rows, static_cast<int>(hotkeys.size()) / 2)))
		return;
	QMetaObject::invokeMethod(
		build->container.data(), [this, build] { ContinueHotkeyRows(build); }, Qt::QueuedConnection);
}

bool OBSBasicSettings::BuildHotkeyRows(int limit)
{
	std::shared_ptr<HotkeyRowBuild> build = hotkeyRowBuild;
	if (!build)
		return true;
	QWidget *container = build->container;
	QFormLayout *form = build->form;
	if (!container || !form) {
		hotkeyRowBuild.reset();
		return true;
	}
	QPointer<QFormLayout> formGuard = form;

	auto makeRow = [&](int spec) {
		HkpRowSpec &row = build->specs[spec];
		// Made in the container that shows them: moving widgets under the
		// dialog's style sheet polishes them again.
		auto *label = new OBSHotkeyLabel(container);
		label->setProperty("fullName", row.description);
		label->setWordWrap(true);
		set_elided_tool_tip_text(label, row.description, hkp_name_limit);
		label->setToolTip(row.description);

		auto *widget = new OBSHotkeyWidget(container, row.id, row.name, this, row.bindings);
		widget->nameLabel = label;
		widget->setAccessibleName(row.description);
		label->bindingWidget = widget;
		label->setProperty("useFor", QStringLiteral("FormLabelRole"));
		row.label = label;

		if (row.pairSpec >= 0) {
			const HkpRowSpec &other = build->specs[row.pairSpec];
			label->setToolTip(lookup_text("Basic.Settings.Hotkeys.Pair").arg(other.description));
			label->setText(label->text() + QStringLiteral(" *"));
			if (other.label) {
				label->pairLabel = other.label;
				other.label->pairLabel = label;
			}
		}

		hotkeys.push_back({row.frontend, widget});
		connect(widget, &OBSHotkeyWidget::KeyChanged, this, [this, formGuard] {
			HotkeysChanged();
			ScanDuplicateHotkeys(formGuard);
		});
		connect(widget, &OBSHotkeyWidget::SearchKey, this, &OBSBasicSettings::searchHotkeysByKey);
		return std::make_pair(label, widget);
	};

	// Kept for saving, never shown; they go with the container.
	for (int spec : build->rowless) {
		auto [label, widget] = makeRow(spec);
		label->setVisible(false);
		widget->setVisible(false);
	}
	build->rowless.clear();

	const size_t firstNew = hotkeys.size();
	// Rows added to a page in view: each would show on its own and lay the
	// whole form out again, so they are shown together under one layout.
	const bool shown = container->isVisible();
	std::vector<QWidget *> madeWidgets;
	if (shown)
		form->setEnabled(false);
	int made = 0;
	while (build->next < build->steps.size() && (limit < 0 || made < limit)) {
		const HkpStep &step = build->steps[build->next++];
		switch (step.kind) {
		case HkpStep::Spacer:
			form->addItem(new QSpacerItem(0, 10));
			break;
		case HkpStep::Header: {
			auto *header = new QLabel(step.text);
			header->setStyleSheet(QStringLiteral("font-weight: bold;"));
			header->setProperty("useFor", QStringLiteral("QGroupBox"));
			form->addRow(header);
			madeWidgets.push_back(header);
			break;
		}
		case HkpStep::Tabs: {
			auto *tabs = new QTabWidget;
			tabs->setStyleSheet(QStringLiteral("QTabWidget::pane { padding-top: 0px; } "
							   "QTabBar::tab:selected { padding-bottom: 7px; } "
							   "QTabBar::tab:!selected { font-weight:bold; }"));
			auto makeTab = [tabs](const char *title) {
				auto *page = new QWidget;
				auto *tabForm = new QFormLayout(page);
				tabForm->setContentsMargins(0, 20, 0, 0);
				tabForm->setHorizontalSpacing(20);
				tabForm->setVerticalSpacing(10);
				tabs->addTab(page, lookup_text(title));
				return tabForm;
			};
			build->horizontalForm = makeTab("DualOutput.Settings.Video.Horizontal");
			build->verticalForm = makeTab("DualOutput.Settings.Video.Vertical");
			form->addRow(tabs);
			madeWidgets.push_back(tabs);
			break;
		}
		case HkpStep::Row: {
			auto [label, widget] = makeRow(step.spec);
			QFormLayout *target = form;
			if (step.target == 1 && build->horizontalForm)
				target = build->horizontalForm;
			else if (step.target == 2 && build->verticalForm)
				target = build->verticalForm;
			target->addRow(label, widget);
			madeWidgets.push_back(label);
			madeWidgets.push_back(widget);
			++made;
			break;
		}
		}
	}

	const bool done = build->next >= build->steps.size();
	if (done)
		hotkeyRowBuild.reset();
	ScanDuplicateHotkeys(form);
	// Rows made after a filter was typed follow it.
	const QString text = ui->hotkeyFilterSearch->text();
	const obs_key_combination_t combo = ui->hotkeyFilterInput->combo;
	if (firstNew > 0 && (!text.isEmpty() || !obs_key_combination_is_empty(combo)))
		filterHotkeyRows(form, text, combo);
	if (shown) {
		for (QWidget *widget : madeWidgets) {
			if (!widget->isHidden() || widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
				continue;
			QLayout *own = widget->layout();
			if (own)
				own->setEnabled(false);
			widget->setVisible(true);
			if (own)
				own->setEnabled(true);
		}
		form->setEnabled(true);
		form->activate();
	}
	return done;
}

void OBSBasicSettings::saveHotkeySettings()
{
	config_t *config = main ? main->ProfileConfig() : nullptr;
	std::vector<obs_key_combination_t> combos;
	for (const HotkeyEntry &entry : hotkeys) {
		OBSHotkeyWidget *widget = entry.widget;
		if (!widget || !widget->HasChanges())
			continue;
		widget->StoreBindings(combos);
		if (!entry.isFrontend || !config)
			continue;
		OBSDataArrayAutoRelease array = obs_hotkey_save(widget->hotkeyId);
		OBSDataAutoRelease data = obs_data_create();
		obs_data_set_array(data, "bindings", array);
		config_set_string(config, "Hotkeys", widget->hotkeyName.c_str(), obs_data_get_json(data));
	}

	OBSOutputHandlers *handlers = main ? main->OutputHandler() : nullptr;
	BasicOutputHandler *horizontal = handlers ? handlers->horizontalHandler() : nullptr;
	obs_output_t *replay = horizontal ? horizontal->replayBuffer.get() : nullptr;
	if (!config || !replay || std::strcmp(obs_output_get_id(replay), "replay_buffer") != 0)
		return;
	OBSDataAutoRelease replayHotkeys = obs_hotkeys_save_output(replay);
	config_set_string(config, "Hotkeys", "ReplayBuffer", obs_data_get_json(replayHotkeys));
}
