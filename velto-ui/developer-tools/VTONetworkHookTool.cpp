#include "VTONetworkHookTool.h"

#include <libwebfetch/webfetch.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/named-widget.hpp>

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

using HookState = VTONetworkHookTool::State;

// Answers from the window's settings at the moment it is asked; the
// interface's defaults once the window is gone.
class ReplyHook final : public vto::http::IReplyHook {
public:
	ReplyHook(const vto::http::Request &request, std::shared_ptr<HookState> state)
		: IReplyHook(request), m_state(std::move(state))
	{
	}
	~ReplyHook() override = default;

	int delay() override
	{
		const auto s = m_state->current();
		return s ? s->delay : 0;
	}
	int statusCode() override
	{
		const auto s = m_state->current();
		return s ? s->statusCode : 200;
	}
	int status() override
	{
		const auto s = m_state->current();
		return s ? s->status : 1;
	}
	QNetworkReply::NetworkError error() override
	{
		const auto s = m_state->current();
		return s ? QNetworkReply::NetworkError(s->networkError) : QNetworkReply::NoError;
	}
	QVariant header(QNetworkRequest::KnownHeaders header) override
	{
		const auto s = m_state->current();
		if (!s || header != QNetworkRequest::ContentTypeHeader)
			return {};
		return s->contentType;
	}
	bool hasRawHeader(const QByteArray &name) override
	{
		const auto s = m_state->current();
		return s && s->headers.count(name) > 0;
	}
	QByteArray rawHeader(const QByteArray &name) override
	{
		const auto s = m_state->current();
		if (!s)
			return {};
		const auto it = s->headers.find(name);
		return it == s->headers.end() ? QByteArray() : it->second;
	}
	QList<QNetworkReply::RawHeaderPair> rawHeaders() override
	{
		const auto s = m_state->current();
		if (!s)
			return {};
		QList<QNetworkReply::RawHeaderPair> pairs;
		for (const auto &[name, value] : s->headers)
			pairs.append({name, value});
		pairs.append({QByteArrayLiteral("Content-Type"), s->contentType.toUtf8()});
		return pairs;
	}
	std::optional<QByteArray> data() override
	{
		const auto s = m_state->current();
		return s ? s->textData : std::nullopt;
	}
	std::optional<QString> filePath() override
	{
		const auto s = m_state->current();
		return s ? s->replyFile : std::nullopt;
	}

private:
	std::shared_ptr<HookState> m_state;
};

vto::http::ReplyHookFactory hook_tool_factory(std::shared_ptr<HookState> state)
{
	return [state](const vto::http::Request &request) -> std::shared_ptr<vto::http::IReplyHook> {
		const auto settings = state->current();
		if (!settings)
			return nullptr;
		if (!settings->pathFilter.isEmpty() &&
		    !request.originalUrl().path(QUrl::FullyDecoded).contains(settings->pathFilter, Qt::CaseSensitive))
			return nullptr;
		return std::make_shared<ReplyHook>(request, state);
	};
}

QString hook_tool_key(const QString &id)
{
	return id == QLatin1String("All") ? QString() : id;
}

} // namespace

VTONetworkHookTool::VTONetworkHookTool(QWidget *) : VTOToolView(nullptr, Qt::Window)
{
	QWidget *form = content();
	form->setWindowTitle(QStringLiteral("Network Hook Tool"));
	setWindowTitle(QStringLiteral("Network Hook Tool"));
	auto *outer = new QVBoxLayout(form);
	outer->setContentsMargins(15, 15, 15, 15);
	outer->setSpacing(20);
	auto *grid = new QGridLayout;
	grid->setSpacing(12);
	grid->setContentsMargins(0, 0, 0, 0);
	outer->addLayout(grid);

	const auto caption = [&](const QString &text, Qt::Alignment align) {
		auto *label = new QLabel(text, form);
		label->setAlignment(align);
		return label;
	};
	const Qt::Alignment rightMiddle = Qt::AlignRight | Qt::AlignVCenter;
	const Qt::Alignment rightTop = Qt::AlignRight | Qt::AlignTop;

	grid->addWidget(caption(tr("Request ID:"), Qt::AlignLeft | Qt::AlignVCenter), 0, 0);
	m_requestId = vto::ui::named<VTOComboBox>(form, "requestID");
	m_requestId->setEditable(true);
	grid->addWidget(m_requestId, 0, 1, 1, 3);

	grid->addWidget(caption(tr("Path:"), rightMiddle), 1, 0);
	m_path = vto::ui::named<QLineEdit>(form, "path");
	grid->addWidget(m_path, 1, 1, 1, 3);

	grid->addWidget(caption(tr("Delay:"), rightMiddle), 2, 0);
	m_delay = vto::ui::named<QSpinBox>(form, "delay");
	m_delay->setSuffix(tr("ms"));
	m_delay->setRange(0, 99999999);
	grid->addWidget(m_delay, 2, 1, 1, 3);

	grid->addWidget(caption(tr("Reply:"), rightTop), 3, 0, 7, 1);
	grid->addWidget(caption(QStringLiteral("Status:"), rightMiddle), 3, 1);
	m_status = vto::ui::named<VTOComboBox>(form, "status");
	grid->addWidget(m_status, 3, 2, 1, 2);

	grid->addWidget(caption(tr("Status Code:"), rightMiddle), 4, 1);
	m_statusCode = vto::ui::named<QSpinBox>(form, "statusCode");
	m_statusCode->setRange(-99999999, 99999999);
	m_statusCode->setValue(200);
	grid->addWidget(m_statusCode, 4, 2, 1, 2);

	grid->addWidget(caption(tr("QT Error:"), rightMiddle), 5, 1);
	m_qtError = vto::ui::named<VTOComboBox>(form, "qtError");
	grid->addWidget(m_qtError, 5, 2, 1, 2);

	grid->addWidget(caption(tr("Headers:"), rightTop), 6, 1, 2, 1);
	grid->addWidget(caption(tr("Content Type:"), Qt::AlignLeft | Qt::AlignVCenter), 6, 2);
	m_contentType = vto::ui::named<VTOComboBox>(form, "contentType");
	m_contentType->setEditable(true);
	grid->addWidget(m_contentType, 6, 3);
	grid->addWidget(caption(tr("Others:"), rightMiddle), 7, 2);
	m_otherHeaders = vto::ui::named<QTextEdit>(form, "otherHeaders");
	m_otherHeaders->setFixedHeight(100);
	grid->addWidget(m_otherHeaders, 7, 3);

	grid->addWidget(caption(tr("Data:"), rightTop), 8, 1, 2, 1);
	grid->addWidget(caption(tr("Text:"), rightTop), 8, 2);
	m_text = vto::ui::named<QTextEdit>(form, "text");
	grid->addWidget(m_text, 8, 3);
	grid->addWidget(caption(tr("File:"), rightMiddle), 9, 2);
	auto *fileRow = new QHBoxLayout;
	m_filePath = vto::ui::named<QLineEdit>(form, "filePath");
	auto *browse = vto::ui::named<QPushButton>(form, "browseButton");
	browse->setText(QStringLiteral("..."));
	browse->setMaximumWidth(50);
	browse->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	fileRow->addWidget(m_filePath);
	fileRow->addWidget(browse);
	grid->addLayout(fileRow, 9, 3);
	grid->setColumnStretch(3, 1);
	grid->setRowStretch(8, 1);

	auto *buttons = new QHBoxLayout;
	buttons->setSpacing(12);
	buttons->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
	m_hookButton = vto::ui::named<QPushButton>(form, "hookButton");
	m_hookButton->setText(tr("Hook"));
	m_unhookButton = vto::ui::named<QPushButton>(form, "unhookButton");
	m_unhookButton->setText(tr("Unhook"));
	auto *closeButton = vto::ui::named<QPushButton>(form, "closeButton");
	closeButton->setText(tr("Close"));
	buttons->addWidget(m_hookButton);
	buttons->addWidget(m_unhookButton);
	buttons->addWidget(closeButton);
	outer->addLayout(buttons);

	QMetaObject::connectSlotsByName(this);
	setHasMinButton(true);
	setHasMaxResButton(true);
	initSize(1024, 768);

	m_unhookButton->setEnabled(false);
	m_requestId->addItem(QStringLiteral("All"));
	m_requestId->addItems(vto::http::requestIds());
	m_requestId->setCurrentText(QStringLiteral("All"));
	m_status->addItem(tr("Ok"), 1);
	m_status->addItem(tr("Failed"), 2);
	m_status->addItem(tr("Timeout"), 3);
	m_status->addItem(tr("Aborted"), 4);
	const QMetaEnum errors = QMetaEnum::fromType<QNetworkReply::NetworkError>();
	std::vector<std::pair<int, const char *>> byValue;
	for (int i = 0; i < errors.keyCount(); ++i)
		byValue.emplace_back(errors.value(i), errors.key(i));
	std::stable_sort(byValue.begin(), byValue.end(),
			 [](const auto &a, const auto &b) { return a.first < b.first; });
	for (const auto &[value, name] : byValue)
		m_qtError->addItem(QString::fromLatin1(name), value);
	m_contentType->addItems({"application/json", "application/json;charset=UTF-8", "application/javascript",
				 "application/zip", "text/plain", "text/html", "image/png", "image/gif", "image/jpeg",
				 "image/bmp", "image/webp", "image/tiff", "audio/mpeg"});
	m_otherHeaders->setPlainText(QStringLiteral("{\n     \"name\": \"value\"\n}"));
	m_text->setPlainText(QStringLiteral("{\n}"));
}

VTONetworkHookTool::~VTONetworkHookTool()
{
	// Hooks still held by libwebfetch answer the defaults from now on.
	std::lock_guard lock(m_state->mutex);
	m_state->alive = false;
}

void VTONetworkHookTool::on_browseButton_clicked()
{
	const QString path =
		QFileDialog::getOpenFileName(this, tr("Select File"), m_replyFile.value_or(QString()), QString());
	m_filePath->setText(path);
}

void VTONetworkHookTool::on_hookButton_clicked()
{
	on_unhookButton_clicked();
	m_hookButton->setEnabled(false);
	m_unhookButton->setEnabled(true);

	auto settings = std::make_shared<Settings>();
	// A blank id hooks every request, as "All" does, and Unhook removes it.
	m_hookedRequestId = m_requestId->currentText().isEmpty() ? QStringLiteral("All") : m_requestId->currentText();
	settings->pathFilter = m_path->text();
	settings->delay = m_delay->value();
	settings->statusCode = m_statusCode->value();
	settings->status = m_status->currentData().toInt();
	settings->networkError = m_qtError->currentData().toInt();
	settings->contentType = m_contentType->currentText();
	m_headers.try_emplace(QByteArrayLiteral("Content-Type"), settings->contentType.toUtf8());
	const QString others = m_otherHeaders->toPlainText();
	if (!others.isEmpty()) {
		QJsonParseError error{};
		const QJsonDocument document = QJsonDocument::fromJson(others.toUtf8(), &error);
		if (error.error == QJsonParseError::NoError && document.isObject()) {
			const QJsonObject object = document.object();
			for (auto it = object.begin(); it != object.end(); ++it)
				m_headers.try_emplace(it.key().toUtf8(), it.value().toString().toUtf8());
		}
	}
	settings->headers = m_headers;
	const QString text = m_text->toPlainText();
	if (!text.isEmpty())
		settings->textData = text.toUtf8();
	m_replyFile.reset();
	if (!m_filePath->text().isEmpty())
		m_replyFile = m_filePath->text();
	settings->replyFile = m_replyFile;
	{
		std::lock_guard lock(m_state->mutex);
		m_state->settings = std::move(settings);
	}
	vto::http::hook(hook_tool_key(m_hookedRequestId), hook_tool_factory(m_state));
}

void VTONetworkHookTool::on_unhookButton_clicked()
{
	m_hookButton->setEnabled(true);
	m_unhookButton->setEnabled(false);
	if (m_hookedRequestId.isEmpty())
		return;
	vto::http::unhook(hook_tool_key(m_hookedRequestId));
	m_hookedRequestId.clear();
}

void VTONetworkHookTool::on_closeButton_clicked()
{
	hide();
}
