// The text-motion page rows: the page tabs, the template-group tabs with
// their grid of template buttons, and the template list. The buttons belong
// to the template helpers; these rows only lay them out and listen to them.

#include "VTOPropertiesView.h"

#include "locale.hpp"
#include "main/VTOChatTemplateButton.h"
#include "virtual-template/TextMotionRemoteDataHandler.h"

#include <host-api/frontend-callbacks.h>
#include <host-api/language-match.h>
#include <host-api/text-motion-template.h>
#include <libobs-vto/property-kinds.h>

#include <obs-frontend-api.h>

#include <QButtonGroup>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Builds the page and template rows and writes the picked ids back to the settings. AddTMTabRow
// and AddTMTemplateTabRow make button groups of their own, while AddTMTemplateListRow listens to
// groups that belong to a template helper, chosen by source id. Each group is wrapped in a
// VTOWidgetInfo kept in rows, which is also the context of its connection, so a click reaches
// ControlChanged as long as that entry lives. FillTMTemplateGrid moves the helper's buttons in and
// out of the form and gives them their template ids. The flag templateTabClicked decides whether
// the stored tab or the stored template picks the group on show.
constexpr const char *k_tm_chat_source = "velto_chatv2_source";
constexpr const char *k_tm_timer_source = "velto_timer_source";
constexpr const char *k_tm_viewer_count_source = "velto_viewer_count_source";
constexpr const char *k_tm_visualizer_source = "velto_audio_visualizer_source";

// The chat source has a helper to itself; any other source id gets the general text-motion one.
// The result is null when no frontend callbacks are set, so callers test it before use.
ITextMotionTemplateHelper *tm_helper_for(const std::string &sourceId)
{
	vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks();
	if (!callbacks)
		return nullptr;
	return sourceId == k_tm_chat_source ? callbacks->vto_get_chat_template_helper_instance()
					    : callbacks->vto_get_text_motion_template_helper_instance();
}

// The stored template id, the helper's default standing in for 0.
long long tm_template_id(obs_data_t *settings, const char *name, ITextMotionTemplateHelper *helper)
{
	// With 0 stored and a default of 1001 the result is 1001. With 0 stored and no helper it stays
	// 0. A negative id passes through unchanged, and the callers turn it away with their own test
	// below zero.
	long long id = obs_data_get_int(settings, name);
	if (id == 0 && helper && helper->getDefaultTemplateId() != 0)
		id = helper->getDefaultTemplateId();
	return id;
}

void tm_fixed_spacer(QFormLayout *layout, int width, int height)
{
	layout->addItem(new QSpacerItem(width, height, QSizePolicy::Fixed, QSizePolicy::Fixed));
}

// The checked id of a row's button group, or -1.
int tm_checked_id(QObject *control)
{
	// The cast also yields null for a null control, so that case gives -1, the same value
	// checkedId() returns when no button is checked.
	auto *group = qobject_cast<QButtonGroup *>(control);
	return group ? group->checkedId() : -1;
}

} // namespace

void VTOPropertiesView::DetachTemplateButtons()
{
	// Both helpers are asked whatever source this view shows, and one that is missing is skipped.
	vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks();
	if (!callbacks)
		return;
	for (ITextMotionTemplateHelper *helper : {callbacks->vto_get_text_motion_template_helper_instance(),
						  callbacks->vto_get_chat_template_helper_instance()})
		if (helper)
			helper->detachButtons();
}

void VTOPropertiesView::AddTMTabRow(obs_property_t *property, QFormLayout *layout)
{
	const char *name = obs_property_name(property);
	// The setting holds a tab index, and the same number is the button's id in the group below.
	const long long current = obs_data_get_int(settings, name);
	const std::string sourceId = GetSourceId();

	auto *frame = new QFrame;
	frame->setObjectName(QStringLiteral("TMTabFrame"));
	auto *box = new QHBoxLayout(frame);
	box->setAlignment(Qt::AlignLeft);
	box->setContentsMargins(0, 0, 0, 0);
	box->setSpacing(0);
	if (sourceId == k_tm_timer_source)
		frame->setProperty("height_timer", true);

	// The position in this list is the value that gets stored, so reordering the keys would change
	// the meaning of saved settings. The chat source has pages 0 to 2, the others 0 and 1.
	const QList<const char *> keys =
		sourceId == k_tm_chat_source
			? QList<const char *>{"ChatTemplate.Select.Theme", "ChatTemplate.Function",
					      "ChatTemplate.FontandColor.Settings"}
			: QList<const char *>{"textmotion.select.template", "textmotion.detailed.settings"};
	// The frame is the group's parent, and its layout makes it the parent of the buttons too, so
	// deleting the frame on the early return below frees them all.
	auto *group = new QButtonGroup(frame);
	for (int i = 0; i < keys.size(); ++i) {
		auto *button = new QPushButton(lookup_text(keys[i]));
		button->setObjectName(QStringLiteral("TMTabButton"));
		button->setAutoExclusive(true);
		button->setCheckable(true);
		button->setChecked(i == current);
		group->addButton(button, i);
		box->addWidget(button);
	}
	// The range is tested before the cast: a stored 4294967296 would otherwise shrink to 0 and
	// select the first tab. An index without a button, such as 2 on a timer source, gives null as
	// well.
	QAbstractButton *chosen = current >= 0 && current <= INT_MAX ? group->button(int(current)) : nullptr;
	if (!chosen) {
		// A page the source has no tab for: no row at all.
		delete frame;
		return;
	}
	chosen->setChecked(true);
	auto info = std::make_shared<VTOWidgetInfo>(this, property, group);
	// The lambda holds a raw pointer to its own context object, so the connection ends when the
	// info does. The QPointer covers a view that is deleted while ControlChanged runs; without it
	// the flag would be written into freed memory.
	connect(group, &QButtonGroup::idClicked, info.get(), [this, raw = info.get()](int) {
		const QPointer<VTOPropertiesView> self(this);
		raw->ControlChanged();
		if (self)
			templatesReloadPending = true;
	});
	rows.push_back(info);

	const int kind = vto_property_get_type(property);
	// The gaps depend on the source. The timer and viewer count rows set lastRowType themselves
	// because they bypass AddRowSpacing, and the visualizer row leaves it untouched. On its page 0
	// the visualizer gets 5 pixels below the tabs, on its other page 10.
	if (sourceId == k_tm_visualizer_source) {
		tm_fixed_spacer(layout, 10, 10);
		layout->addRow(frame);
		tm_fixed_spacer(layout, 10, current == 0 ? 5 : 10);
	} else if (sourceId == k_tm_timer_source || sourceId == k_tm_viewer_count_source) {
		tm_fixed_spacer(layout, 10, 6);
		lastRowType = kind;
		layout->addRow(frame);
	} else {
		AddRowSpacing(kind, layout);
		layout->addRow(frame);
	}
}

// Lays out the group tabs above a grid with the buttons of one group. The property's own setting
// is the tab index, and the property right after it supplies the template id, so the order of the
// two properties matters.
void VTOPropertiesView::AddTMTemplateTabRow(obs_property_t *property, QFormLayout *layout)
{
	const std::string sourceId = GetSourceId();
	const bool chat = sourceId == k_tm_chat_source;
	ITextMotionTemplateHelper *helper = tm_helper_for(sourceId);
	// This comes before the group names and button groups are read from the helper further down.
	if (chat && helper)
		helper->initTemplateButtons();

	const char *name = obs_property_name(property);
	const long long tab = obs_data_get_int(settings, name);
	obs_property_t *next = property;
	// obs_property_next moves the pointer on and returns false at the end of the list. Without a
	// following property there is no template id to read, so no row is added.
	if (!obs_property_next(&next) || !next)
		return;
	const long long templateId = tm_template_id(settings, obs_property_name(next), helper);
	if (tab < 0 || templateId < 0)
		return;

	const QStringList names = helper ? helper->getTemplateGroupNames() : QStringList();
	// An empty list ends here with the explanatory row for sources other than chat. The chat
	// source carries on and shows its tip even with no tabs.
	if (!chat && names.isEmpty()) {
		AddTMTemplatesUnavailableRow(layout);
		return;
	}

	auto *column = new QVBoxLayout;
	column->setContentsMargins(0, 15, 0, 0);
	column->setSpacing(15);
	auto *frame = new QFrame;
	frame->setObjectName(QStringLiteral("TMTabTemplistFrame"));
	auto *tabs = new QHBoxLayout(frame);
	tabs->setSpacing(10);
	tabs->setContentsMargins(chat ? 0 : 16, 0, 10, 0);

	QString groupName = helper ? helper->findGroupNameById(int(templateId)) : QString();
	const QString tips = chat ? lookup_text("ChatTemplate.Template.Tab.Tips") : QString();
	// The tab's name stands in when the helper finds no group for the template id. With two names
	// and a stored tab of 1 that is the second name; a tab beyond the list leaves it empty.
	const QString tabName = tab < names.size() ? names.at(int(tab)) : QString();
	if (groupName.isEmpty())
		groupName = tabName;

	auto *group = new QButtonGroup(frame);
	for (int i = 0; i < names.size(); ++i) {
		auto *button = new QPushButton(names.at(i).toUpper());
		button->setObjectName(QStringLiteral("TMTabTemplistBtn"));
		button->setProperty("customName", names.at(i).toLower());
		button->setAutoExclusive(true);
		button->setCheckable(true);
		// Until a tab is clicked in this view, the tab that holds the stored template is the
		// checked one, even if the stored index differs: with index 0 stored and a template from
		// the third group, the third tab is checked. After a click the stored index decides. The
		// grid below is filled by the same rule, so tab and grid agree.
		const bool checked =
			templateTabClicked ? i == tab : names.at(i).compare(groupName, Qt::CaseInsensitive) == 0;
		button->setChecked(checked);
		group->addButton(button, i);
		tabs->addWidget(button, 1);
	}
	auto *tipsLabel = new QLabel(tips);
	tipsLabel->setObjectName(QStringLiteral("VTOChatTemplateTabTips"));
	tipsLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	// The tip wraps unless the current language is English or Korean.
	tipsLabel->setWordWrap(!vto_is_match_current_language(QLocale::English) &&
			       !vto_is_match_current_language(QLocale::Korean));
	tabs->addWidget(tipsLabel, 0, Qt::Alignment(0x86));
	// The label gets its parent from addWidget just before. Showing it while it had none would
	// open it as a window of its own.
	tipsLabel->setVisible(chat);

	auto *grid = new QGridLayout;
	grid->setSpacing(12);
	grid->setAlignment(Qt::AlignLeft);
	FillTMTemplateGrid(int(tab), (templateTabClicked ? tabName : groupName).toLower(), grid);

	auto info = std::make_shared<VTOWidgetInfo>(this, property, group);
	// Slots run in the order they were connected, so the choice goes through ControlChanged first
	// and the grid is refilled after it. The second connection has the view as its context and
	// falls away with it.
	connect(group, &QButtonGroup::idClicked, info.get(), &VTOWidgetInfo::ControlChanged);
	rows.push_back(info);
	connect(group, &QButtonGroup::idClicked, this, [this, group, grid](int id) {
		if (id < 0)
			return;
		// The button shows the name in upper case. Lowering it gives the same form of the name
		// that was used for the first fill.
		if (QAbstractButton *button = group->button(id))
			FillTMTemplateGrid(id, button->text().toLower(), grid);
		templateTabClicked = true;
	});

	column->addWidget(frame);
	column->addLayout(grid, 1);
	layout->addRow(column);
}

// No template to show: the page says why, and offers to ask again where that
// can help.
void VTOPropertiesView::AddTMTemplatesUnavailableRow(QFormLayout *layout)
{
	TextMotionRemoteDataHandler *handler = TextMotionRemoteDataHandler::instance();
	// An empty text means there is nothing to explain, and the page then gets no row at all.
	const QString why = handler->unavailableText();
	if (why.isEmpty())
		return;
	auto *frame = new QFrame;
	frame->setObjectName(QStringLiteral("TMTemplatesUnavailable"));
	auto *box = new QVBoxLayout(frame);
	box->setContentsMargins(16, 24, 16, 24);
	box->setSpacing(12);
	auto *label = new QLabel(why);
	label->setObjectName(QStringLiteral("TMTemplatesUnavailableText"));
	label->setWordWrap(true);
	label->setAlignment(Qt::AlignCenter);
	label->setTextInteractionFlags(Qt::TextSelectableByMouse);
	box->addWidget(label);
	if (handler->canRetryList()) {
		auto *retry = new QPushButton(lookup_text("Retry"));
		retry->setObjectName(QStringLiteral("TMTemplatesRetry"));
		// The button is disabled before the request goes out, so a second click can't send another
		// from this row. Nothing here enables it again.
		connect(retry, &QPushButton::clicked, retry, [handler, retry] {
			retry->setEnabled(false);
			handler->retryList();
		});
		box->addWidget(retry, 0, Qt::AlignHCenter);
	}
	layout->addRow(frame);
}

// Empties the grid and refills it from the named group, four buttons to a row. The unnamed first
// argument has no effect; the name alone decides the contents. With no helper or no such group the
// grid stays empty.
void VTOPropertiesView::FillTMTemplateGrid(int, const QString &groupName, QGridLayout *grid)
{
	if (!grid)
		return;
	// takeAt hands the layout item over, so it has to be deleted here. Deleting it leaves the
	// widget alive, which is why the widget is dealt with separately.
	while (QLayoutItem *item = grid->takeAt(0)) {
		if (QWidget *widget = item->widget()) {
			// The helper owns its buttons: they leave the form, not the program.
			if (qobject_cast<QAbstractButton *>(widget))
				widget->setParent(nullptr);
			else
				widget->deleteLater();
		}
		delete item;
	}
	ITextMotionTemplateHelper *helper = tm_helper_for(GetSourceId());
	QButtonGroup *group = helper ? helper->getButtonGroup(groupName) : nullptr;
	if (!group)
		return;
	const QList<QAbstractButton *> buttons = group->buttons();
	// A group without buttons gets a text between two stretching spacers. This frame is not a
	// button, so the next fill deletes it in the loop above instead of just detaching it.
	if (buttons.isEmpty()) {
		auto *empty = new QFrame;
		auto *box = new QVBoxLayout(empty);
		box->setAlignment(Qt::AlignHCenter);
		box->addItem(new QSpacerItem(0, 110, QSizePolicy::Expanding, QSizePolicy::Expanding));
		auto *label = new QLabel(lookup_text("ChatTemplate.Custom.Empty.Default"));
		label->setObjectName(QStringLiteral("ct_empty_tip_label"));
		label->setAlignment(Qt::AlignCenter);
		label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
		box->addWidget(label);
		box->addItem(new QSpacerItem(0, 110, QSizePolicy::Expanding, QSizePolicy::Expanding));
		grid->addWidget(empty, 0, 0);
		return;
	}
	for (int i = 0; i < buttons.size(); ++i) {
		QAbstractButton *button = buttons.at(i);
		// The same buttons come back on each fill, and UniqueConnection keeps one removal from
		// calling the slot several times; it needs a member function here, as it has no effect for
		// lambdas. The call is queued so that the reload it leads to does not run inside the
		// button's own signal.
		if (auto *mine = qobject_cast<ChatTemplate *>(button))
			connect(mine, &ChatTemplate::resetSourceProperties, this,
				&VTOPropertiesView::removeCustomChatTemplate,
				Qt::ConnectionType(Qt::UniqueConnection | Qt::QueuedConnection));
		// The group id becomes the template id, which is what checkedId() later gives to the code
		// that stores the choice. Button 5 lands in row 1, column 1.
		group->setId(button, button->property("ID").toInt());
		grid->addWidget(button, i / 4, i % 4);
	}
}

// Adds no widget of its own: it marks the stored template's button and starts listening to the
// groups whose buttons the grid shows.
void VTOPropertiesView::AddTMTemplateListRow(obs_property_t *property, QFormLayout *)
{
	ITextMotionTemplateHelper *helper = tm_helper_for(GetSourceId());
	if (!helper)
		return;
	const long long id = tm_template_id(settings, obs_property_name(property), helper);
	if (id < 0)
		return;
	QString groupName = helper->findGroupNameById(int(id));
	if (groupName.isEmpty()) {
		const QStringList names = helper->getTemplateGroupNames();
		// A template id that belongs to no group is tried as an index into the group names, so 2
		// picks the third name. Past the end the name stays empty.
		groupName = id < names.size() ? names.at(int(id)) : QString();
	}
	if (QButtonGroup *chosen = helper->getButtonGroup(groupName)) {
		// The reset comes before the stored button is checked, so it can't undo that check.
		helper->resetButtonsChecked();
		if (QAbstractButton *button = id <= INT_MAX ? chosen->button(int(id)) : nullptr)
			button->setChecked(true);
	}
	// A tab click swaps the grid without rebuilding the rows, so a pick can come from any group.
	// Each one therefore gets its own info, all for the same property.
	const QMap<int, QString> groups = helper->getTemplateGroups();
	for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
		QButtonGroup *group = helper->getButtonGroup(it.value().toLower());
		if (!group)
			continue;
		auto info = std::make_shared<VTOWidgetInfo>(this, property, group);
		// The groups belong to the helper and can outlive this row. With the info as receiver, Qt
		// drops the connection when the info is destroyed.
		connect(group, &QButtonGroup::idClicked, info.get(), &VTOWidgetInfo::ControlChanged);
		rows.push_back(info);
	}
}

void VTOPropertiesView::AddChatTemplateListRow(obs_property_t *property, QFormLayout *layout)
{
	// The same steps; the helper is the chat one for the chat source.
	AddTMTemplateListRow(property, layout);
}

// Resets each enumerated chat source that uses the removed template, not just the one this view
// shows, then reloads the page.
void VTOPropertiesView::removeCustomChatTemplate(int removeTemplateId)
{
	OBSSourceAutoRelease source = GetSource();
	if (!source)
		return;
	obs_enum_sources(
		[](void *param, obs_source_t *each) {
			// Returning true keeps the enumeration going, including past sources of another kind.
			// obs_data_clear drops all user values of the source, not just the template id, and
			// leaves the defaults to show through.
			const int removed = *static_cast<int *>(param);
			if (strcmp(obs_source_get_id(each), k_tm_chat_source) != 0)
				return true;
			OBSDataAutoRelease data = obs_source_get_settings(each);
			if (obs_data_get_int(data, "Chat.Template.List") == removed)
				obs_data_clear(data);
			return true;
		},
		&removeTemplateId);
	// Null settings make the source take up its own current settings again, which the loop above
	// may have changed in place. The step is skipped while updates are deferred.
	if (!deferUpdates)
		obs_source_update(source, nullptr);
	vto_source_properties_edit_start(source);
	ReloadProperties();
}

void VTOWidgetInfo::StoreTMTab(const char *name)
{
	// For the tab rows the checked id is the tab's index. Nothing is written when it equals the
	// stored value.
	const int id = tm_checked_id(control);
	if (id != obs_data_get_int(view->GetSettings(), name))
		obs_data_set_int(view->GetSettings(), name, id);
}

void VTOWidgetInfo::StoreTMTemplateChoice(const char *name)
{
	// An id of -1 means that no button of this group is checked; the stored template is then kept.
	const int id = tm_checked_id(control);
	if (id >= 0 && id != obs_data_get_int(view->GetSettings(), name))
		obs_data_set_int(view->GetSettings(), name, id);
}
