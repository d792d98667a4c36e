#include "VTONetworkMonitorTool.h"

#include <libbasekit/basekit.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/named-widget.hpp>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

Q_DECLARE_METATYPE(std::shared_ptr<VTONetworkMonitorTool::Request>)

namespace {

using MonitorRecord = VTONetworkMonitorTool::Request;

constexpr int k_monitor_flush_ms = 50;

QString reply_status_text(const vto::http::Reply &reply)
{
	if (reply.isOk())
		return QStringLiteral("Ok");
	if (reply.isFailed())
		return QStringLiteral("Failed");
	if (reply.isTimeout())
		return QStringLiteral("Timeout");
	if (reply.isAborted())
		return QStringLiteral("Aborted");
	if (reply.isRenameFailed())
		return QStringLiteral("RenameFailed");
	return {};
}

QMap<QByteArray, QByteArray> monitor_header_map(const QList<QNetworkReply::RawHeaderPair> &pairs)
{
	QMap<QByteArray, QByteArray> map;
	for (const auto &[name, value] : pairs)
		map.insert(name, value);
	return map;
}

bool is_json_content_type(const QString &type)
{
	return type.contains(QLatin1String("application/json"));
}

bool is_text_content_type(const QString &type)
{
	for (const char *textual : {"application/json", "text/html", "text/plain", "application/javascript"})
		if (type.contains(QLatin1String(textual)))
			return true;
	return false;
}

void fill_header_table(QTableWidget *table, const QMap<QByteArray, QByteArray> &headers)
{
	table->setRowCount(0);
	const bool sorting = table->isSortingEnabled();
	table->setSortingEnabled(false);
	for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
		const int row = table->rowCount();
		table->insertRow(row);
		auto *name = new QTableWidgetItem(QString::fromUtf8(it.key()));
		name->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
		table->setItem(row, 0, name);
		table->setItem(row, 1, new QTableWidgetItem(vto::http::maskedHeaderValueForLog(it.key(), it.value())));
	}
	table->setSortingEnabled(sorting);
	table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

void show_body_text(QTextEdit *box, const QByteArray &body)
{
	box->setPlainText(vto::http::maskedTextForLog(body));
}

void add_json_value_item(QTreeWidgetItem *parent, const QString &name, const QJsonValue &value)
{
	auto *item = new QTreeWidgetItem(parent);
	item->setText(0, name);
	switch (value.type()) {
	case QJsonValue::Null:
		item->setText(1, QStringLiteral("Null"));
		item->setText(2, QStringLiteral("Null"));
		break;
	case QJsonValue::Bool:
		item->setText(1, QStringLiteral("Bool"));
		item->setText(2, value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
		break;
	case QJsonValue::Double:
		item->setText(1, QStringLiteral("Double"));
		item->setText(2, QString::number(value.toDouble(), 'g', 30));
		break;
	case QJsonValue::String:
		item->setText(1, QStringLiteral("String"));
		item->setText(2, value.toString());
		break;
	case QJsonValue::Array:
		item->setText(1, QStringLiteral("Array"));
		for (const QJsonValue &element : value.toArray())
			add_json_value_item(item, QString(), element);
		item->setExpanded(true);
		break;
	case QJsonValue::Object: {
		item->setText(1, QStringLiteral("Object"));
		const QJsonObject object = value.toObject();
		for (auto it = object.begin(); it != object.end(); ++it)
			add_json_value_item(item, it.key(), it.value());
		item->setExpanded(true);
		break;
	}
	case QJsonValue::Undefined:
		item->setText(1, QStringLiteral("Undefined"));
		item->setText(2, QStringLiteral("Undefined"));
		break;
	}
}

void fill_json_tree(QTreeWidget *tree, const QByteArray &body)
{
	tree->clear();
	QJsonParseError error{};
	const QJsonDocument document = QJsonDocument::fromJson(body, &error);
	if (error.error != QJsonParseError::NoError || document.isEmpty())
		return;
	auto *top = new QTreeWidgetItem(tree);
	top->setText(1, document.isObject() ? QStringLiteral("Object") : QStringLiteral("Array"));
	// Secret members are masked whole, other strings as text.
	if (document.isObject()) {
		const QJsonObject object = vto::http::maskedJsonForLog(document.object()).toObject();
		for (auto it = object.begin(); it != object.end(); ++it)
			add_json_value_item(top, it.key(), it.value());
	} else {
		for (const QJsonValue &element : vto::http::maskedJsonForLog(document.array()).toArray())
			add_json_value_item(top, QString(), element);
	}
	top->setExpanded(true);
	tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
	tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
}

QTableWidget *monitor_header_table(QWidget *parent, const char *name)
{
	auto *table = vto::ui::named<QTableWidget>(parent, name);
	table->setColumnCount(2);
	table->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
	table->setFrameShape(QFrame::NoFrame);
	table->setEditTriggers(QAbstractItemView::NoEditTriggers);
	table->setSelectionMode(QAbstractItemView::SingleSelection);
	table->setSelectionBehavior(QAbstractItemView::SelectRows);
	table->setShowGrid(true);
	table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
	table->setSortingEnabled(true);
	table->verticalHeader()->setVisible(false);
	table->horizontalHeader()->setMinimumSectionSize(200);
	table->horizontalHeader()->setDefaultSectionSize(200);
	table->horizontalHeader()->setStretchLastSection(true);
	return table;
}

QTreeWidget *monitor_json_tree(QWidget *parent, const char *name)
{
	auto *tree = vto::ui::named<QTreeWidget>(parent, name);
	tree->setColumnCount(3);
	tree->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Value")});
	tree->setFrameShape(QFrame::NoFrame);
	tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
	tree->header()->setDefaultSectionSize(200);
	return tree;
}

QWidget *monitor_part(QWidget *parent, const QString &caption, const char *tabsName, QTableWidget *&headers,
		      const char *headersName, QTextEdit *&text, const char *textName, QTreeWidget *&json,
		      const char *jsonName)
{
	auto *part = new QWidget(parent);
	auto *layout = new QVBoxLayout(part);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(5);
	layout->addWidget(new QLabel(caption, part));
	auto *tabs = vto::ui::named<QTabWidget>(part, tabsName);
	tabs->setTabPosition(QTabWidget::South);
	headers = monitor_header_table(tabs, headersName);
	text = vto::ui::named<QTextEdit>(tabs, textName);
	text->setReadOnly(true);
	text->setFrameShape(QFrame::NoFrame);
	json = monitor_json_tree(tabs, jsonName);
	tabs->addTab(headers, QStringLiteral("Headers"));
	tabs->addTab(text, QStringLiteral("Text"));
	tabs->addTab(json, QStringLiteral("JSON"));
	layout->addWidget(tabs);
	return part;
}

} // namespace

std::shared_ptr<MonitorRecord> MonitorRecord::from(const vto::http::Request &request, const vto::http::Reply &reply)
{
	auto record = std::make_shared<MonitorRecord>();
	record->url = request.url();
	record->method = QString::fromLatin1(request.method()).toUpper();
	record->id = request.id();
	record->host = record->url.host(QUrl::FullyDecoded);
	record->path = record->url.path(QUrl::FullyDecoded);
	record->status = reply_status_text(reply);
	record->startTime = request.startTime();
	record->endTime = request.endTime();
	record->statusCode = reply.statusCode();
	record->error = reply.error();
	const bool downloaded = request.forDownload() && reply.isDownloadOk();
	record->downloadSize = downloaded ? reply.downloadTotalBytes() : 0;
	record->errors = reply.errors().join(QLatin1Char('\n'));
	record->downloadFile = downloaded ? reply.downloadFilePath() : QString();
	record->requestContentType = reply.requestContentType();
	record->requestHeaders = monitor_header_map(reply.requestRawHeaders());
	record->requestBody = request.body();
	record->replyContentType = reply.contentType();
	record->replyHeaders = monitor_header_map(reply.replyRawHeaders());
	record->replyData = reply.data();
	return record;
}

VTONetworkMonitorTool::VTONetworkMonitorTool(QWidget *) : VTOToolView(nullptr, Qt::Window)
{
	setWindowTitle(QStringLiteral("Network Monitor Tool"));
	setStyleSheet(QStringLiteral(
		"QTableView, QTreeView { background-color: #2C2C2C; color: white; }QTableView "
		"QTableCornerButton::section, QTreeView  { background-color: #272727; }QSplitter::handle { "
		"background-color: #1E1E1F; }QTextEdit { background-color: #2C2C2C; }"));
	QWidget *form = content();
	auto *outer = new QHBoxLayout(form);
	outer->setSpacing(0);
	outer->setContentsMargins(15, 15, 15, 15);
	auto *splitter = vto::ui::named<QSplitter>(form, "splitter");
	splitter->setOrientation(Qt::Horizontal);
	splitter->setHandleWidth(5);
	splitter->setChildrenCollapsible(false);
	outer->addWidget(splitter);

	auto *left = vto::ui::named<QWidget>(splitter, "widget_2");
	auto *leftLayout = new QVBoxLayout(left);
	leftLayout->setSpacing(12);
	leftLayout->setContentsMargins(0, 0, 0, 0);
	m_table = vto::ui::named<QTableWidget>(left, "requests");
	m_table->setColumnCount(9);
	m_table->setHorizontalHeaderLabels(
		{"Code", "Method", "Id", "Host", "Path", "Start", "End", "Duration", "Status"});
	m_table->setFrameShape(QFrame::NoFrame);
	m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
	m_table->setSelectionMode(QAbstractItemView::SingleSelection);
	m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
	m_table->setShowGrid(true);
	m_table->setGridStyle(Qt::SolidLine);
	m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
	m_table->setSortingEnabled(true);
	m_table->verticalHeader()->setVisible(false);
	leftLayout->addWidget(m_table, 1);
	auto *row = new QHBoxLayout;
	row->setSpacing(12);
	auto *filterLabel = vto::ui::named<QLabel>(left, "label_3");
	filterLabel->setText(tr("Filter:"));
	m_requestIdBox = vto::ui::named<VTOComboBox>(left, "requestID");
	m_requestIdBox->setEditable(true);
	m_filterEdit = vto::ui::named<QLineEdit>(left, "filter");
	auto *clear = vto::ui::named<QPushButton>(left, "clearButton");
	clear->setText(tr("Clear"));
	m_startStop = vto::ui::named<QPushButton>(left, "startStopButton");
	row->addWidget(filterLabel);
	row->addWidget(m_requestIdBox);
	row->addWidget(m_filterEdit, 1);
	row->addWidget(clear);
	row->addWidget(m_startStop);
	leftLayout->addLayout(row);

	auto *right = vto::ui::named<QWidget>(splitter, "widget");
	auto *rightLayout = new QVBoxLayout(right);
	rightLayout->setSpacing(5);
	rightLayout->setContentsMargins(0, 0, 0, 0);
	auto *overviewLabel = vto::ui::named<QLabel>(right, "label_4");
	overviewLabel->setText(tr("Overview"));
	m_overview = vto::ui::named<QTextEdit>(right, "overview");
	m_overview->setReadOnly(true);
	m_overview->setFrameShape(QFrame::NoFrame);
	m_overview->setFixedHeight(100);
	rightLayout->addWidget(overviewLabel);
	rightLayout->addWidget(m_overview);
	auto *splitter2 = vto::ui::named<QSplitter>(right, "splitter_2");
	splitter2->setOrientation(Qt::Vertical);
	splitter2->setHandleWidth(5);
	splitter2->setChildrenCollapsible(false);
	splitter2->addWidget(monitor_part(splitter2, tr("Request:"), "tabWidget", m_requestHeaders, "requestHeaders",
					  m_requestBodyText, "requestBodyText", m_requestBodyJson, "requestBodyJson"));
	splitter2->addWidget(monitor_part(splitter2, tr("Reply:"), "tabWidget_2", m_replyHeaders, "replyHeaders",
					  m_replyBodyText, "replyBodyText", m_replyBodyJson, "replyBodyJson"));
	rightLayout->addWidget(splitter2, 1);
	splitter->addWidget(left);
	splitter->addWidget(right);

	QMetaObject::connectSlotsByName(this);
	setHasMinButton(true);
	setHasMaxResButton(true);
	initSize(1600, 800);
	m_startStop->setText(tr("Start"));

	{
		const QSignalBlocker quiet(m_requestIdBox);
		m_requestIdBox->addItem(QStringLiteral("All"));
		m_requestIdBox->addItems(vto::http::requestIds());
		m_requestIdBox->setCurrentText(QStringLiteral("All"));
	}
	splitter->setSizes({1000, 3000});
	splitter2->setSizes({3000, 3000});
	// Painting the table is what a row costs: rows of a burst are added
	// together, at most every k_monitor_flush_ms.
	m_flushTimer.setSingleShot(true);
	m_flushTimer.setInterval(k_monitor_flush_ms);
	connect(&m_flushTimer, &QTimer::timeout, this, &VTONetworkMonitorTool::flushInbox);
	connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this,
		&VTONetworkMonitorTool::onRequestsScrolled);
}

VTONetworkMonitorTool::~VTONetworkMonitorTool() = default;

void VTONetworkMonitorTool::start(const QString &id, const QString &filter)
{
	if (m_monitoring)
		return;
	m_monitoring = true;
	m_startStop->setText(tr("Stop"));
	m_requestId = id;
	m_filter = filter;
	const quint64 objectId = vto_get_qobject_id(this);
	auto callback = [this, objectId, inbox = m_inbox](const vto::http::Request &request,
							  const vto::http::Reply &reply) {
		if (!vto_check_qobject_id(this, objectId))
			return;
		auto record = MonitorRecord::from(request, reply);
		{
			// Records arriving while one hand-over is on its way go with it:
			// a burst of requests costs the window one pass, not one each.
			std::lock_guard lock(inbox->mutex);
			inbox->pending.append(std::move(record));
			if (inbox->posted)
				return;
			inbox->posted = true;
		}
		vto_async_invoke(this, [this, objectId]() {
			if (vto_check_qobject_id(this, objectId) && !m_flushTimer.isActive())
				m_flushTimer.start();
		});
	};
	vto::http::monitor(id == QLatin1String("All") ? QString() : id, std::move(callback));
}

void VTONetworkMonitorTool::stop()
{
	if (!m_monitoring)
		return;
	m_monitoring = false;
	m_startStop->setText(tr("Start"));
	vto::http::unmonitor(m_requestId == QLatin1String("All") ? QString() : m_requestId);
}

void VTONetworkMonitorTool::flushInbox()
{
	QList<std::shared_ptr<Request>> batch;
	{
		std::lock_guard lock(m_inbox->mutex);
		batch.swap(m_inbox->pending);
		m_inbox->posted = false;
	}
	// One scroll for the batch.
	const bool follow = std::exchange(m_followBottom, false);
	for (const auto &request : batch)
		appendRequest(request);
	m_followBottom = follow;
	if (follow && !batch.isEmpty()) {
		m_scrollGuard = true;
		m_table->scrollToBottom();
		m_scrollGuard = false;
	}
}

void VTONetworkMonitorTool::appendRequest(const std::shared_ptr<Request> &request)
{
	m_requests.append(request);
	addRequestRow(request);
}

void VTONetworkMonitorTool::addRequestRow(const std::shared_ptr<Request> &request)
{
	if (!m_filter.isEmpty() && !request->path.contains(m_filter, Qt::CaseSensitive))
		return;
	const int row = m_table->rowCount();
	m_table->insertRow(row);
	auto *code = new QTableWidgetItem(QString::number(request->statusCode));
	code->setData(Qt::UserRole, QVariant::fromValue(request));
	// The path as the log masker leaves it: a key may sit in a path.
	const QString shownPath =
		QUrl(vto::http::maskedUrlForLog(request->url), QUrl::StrictMode).path(QUrl::FullyDecoded);
	QList<QTableWidgetItem *> items = {
		code,
		new QTableWidgetItem(request->method),
		new QTableWidgetItem(request->id),
		new QTableWidgetItem(request->host),
		new QTableWidgetItem(shownPath),
		new QTableWidgetItem(request->startTime.toString(QStringLiteral("hh:mm:ss.zzz"))),
		new QTableWidgetItem(request->endTime.toString(QStringLiteral("hh:mm:ss.zzz"))),
		new QTableWidgetItem(QStringLiteral("%1ms").arg(request->startTime.msecsTo(request->endTime))),
		new QTableWidgetItem(request->status)};
	// A sorted table moves the row when its sort column is set: that one
	// goes last, so the row is whole when it moves. Toggling the sorting
	// instead would sort the whole table for every row.
	const int sortColumn = m_table->isSortingEnabled() ? m_table->horizontalHeader()->sortIndicatorSection() : -1;
	for (int column = 0; column < items.size(); ++column)
		if (column != sortColumn)
			m_table->setItem(row, column, items[column]);
	if (sortColumn >= 0 && sortColumn < items.size())
		m_table->setItem(row, sortColumn, items[sortColumn]);
	if (m_followBottom) {
		m_scrollGuard = true;
		m_table->scrollToBottom();
		m_scrollGuard = false;
	}
}

void VTONetworkMonitorTool::onRequestsScrolled(int value)
{
	if (m_scrollGuard)
		return;
	m_followBottom = value >= m_table->verticalScrollBar()->maximum();
}

void VTONetworkMonitorTool::clearViews()
{
	m_table->setRowCount(0);
	m_overview->clear();
	m_requestHeaders->setRowCount(0);
	m_replyHeaders->setRowCount(0);
	m_requestBodyText->clear();
	m_replyBodyText->clear();
	m_requestBodyJson->clear();
	m_replyBodyJson->clear();
}

void VTONetworkMonitorTool::on_clearButton_clicked()
{
	clearViews();
	m_requests.clear();
}

void VTONetworkMonitorTool::on_startStopButton_clicked()
{
	if (m_monitoring)
		stop();
	else
		start(m_requestIdBox->currentText(), m_filterEdit->text());
}

void VTONetworkMonitorTool::on_requestID_currentTextChanged(const QString &text)
{
	if (!m_monitoring)
		return;
	stop();
	start(text, m_filterEdit->text());
}

void VTONetworkMonitorTool::on_filter_textChanged(const QString &text)
{
	m_filter = text;
	clearViews();
	for (const auto &request : m_requests)
		addRequestRow(request);
}

void VTONetworkMonitorTool::on_requests_currentCellChanged(int currentRow, int, int, int)
{
	if (currentRow < 0)
		return;
	QTableWidgetItem *code = m_table->item(currentRow, 0);
	const auto request = code ? code->data(Qt::UserRole).value<std::shared_ptr<Request>>() : nullptr;
	if (!request)
		return;
	QStringList lines = {QStringLiteral("Method: %1").arg(request->method),
			     QStringLiteral("URL: %1").arg(vto::http::maskedUrlForLog(request->url)),
			     QStringLiteral("Status Code: %1").arg(request->statusCode),
			     QStringLiteral("Status: %1").arg(request->status)};
	if (request->error != QNetworkReply::NoError)
		lines << QStringLiteral("Qt Error: %1")
				 .arg(QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(
					 request->error)));
	if (!request->errors.isEmpty())
		lines << QStringLiteral("Qt Errors: %1").arg(vto::http::maskedTextForLog(request->errors.toUtf8()));
	if (!request->downloadFile.isEmpty())
		lines << QStringLiteral("File Size: %1").arg(request->downloadSize)
		      << QStringLiteral("File Path: %1").arg(request->downloadFile);
	m_overview->setPlainText(lines.join(QLatin1Char('\n')));

	fill_header_table(m_requestHeaders, request->requestHeaders);
	if (is_text_content_type(request->requestContentType))
		show_body_text(m_requestBodyText, request->requestBody);
	if (is_json_content_type(request->requestContentType))
		fill_json_tree(m_requestBodyJson, request->requestBody);
	fill_header_table(m_replyHeaders, request->replyHeaders);
	if (is_text_content_type(request->replyContentType))
		show_body_text(m_replyBodyText, request->replyData);
	if (is_json_content_type(request->replyContentType))
		fill_json_tree(m_replyBodyJson, request->replyData);
}
