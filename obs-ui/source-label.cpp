#include "source-label.hpp"

#include <QByteArray>
#include <QPainter>
#include <QStyleOption>

#include <mutex>

SourceLabel::SourceLabel(const QString &text, QWidget *parent, Qt::WindowFlags flags) : QLabel(text, parent, flags)
{
	SetText(text);
}

void SourceLabel::SetText(const QString &text)
{
	fullText = text;
	update();
}

void SourceLabel::SetText(const char *text)
{
	SetText(text ? QString::fromUtf8(text) : QString());
}

void SourceLabel::SetTextMargin(int margin)
{
	textMargin = margin;
	update();
}

QString SourceLabel::DisplayText() const
{
	const int room = width() - textMargin;
	const QFontMetrics metrics(font());
	if (fullText.isEmpty() || metrics.horizontalAdvance(fullText) <= room)
		return fullText;
	return metrics.elidedText(fullText, Qt::ElideRight, room);
}

void SourceLabel::paintEvent(QPaintEvent *event)
{
	{
		QStyleOption option;
		option.initFrom(this);
		QPainter painter(this);
		painter.setFont(font());
		painter.setPen(option.palette.color(QPalette::Text));
		painter.drawText(QRect(textMargin, 0, width() - textMargin, height()),
				 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, DisplayText());
	}
	QLabel::paintEvent(event);
}

void SourceLabel::resizeEvent(QResizeEvent *event)
{
	update();
	QLabel::resizeEvent(event);
}

// What the source's handlers reach instead of the label: the label only
// while it lives, under the relay's lock.
struct OBSSourceLabel::Relay {
	struct Connections;

	static void Renamed(void *data, calldata_t *params);
	static void Removed(void *data, calldata_t *params);
	static void Destroyed(void *data, calldata_t *params);

	// Disconnecting happens outside the lock: it waits for an emission under
	// way, whose handler may be waiting for the lock.
	std::unique_ptr<Connections> take()
	{
		std::lock_guard lock(mutex);
		return std::move(connections);
	}

	// Recursive: a receiver of Removed or Destroyed may disconnect.
	std::recursive_mutex mutex;
	OBSSourceLabel *label = nullptr;
	std::unique_ptr<Connections> connections;
};

struct OBSSourceLabel::Relay::Connections {
	Connections(std::shared_ptr<Relay> owner, obs_source_t *source)
		: relay(std::move(owner)),
		  renamed(obs_source_get_signal_handler(source), "rename", &Relay::Renamed, relay.get()),
		  removed(obs_source_get_signal_handler(source), "remove", &Relay::Removed, relay.get()),
		  destroyed(obs_source_get_signal_handler(source), "destroy", &Relay::Destroyed, relay.get())
	{
	}
	// libobs lets a disconnect return only once no handler of it runs, so the
	// relay is released (last, as the first member) when none can use it.
	~Connections()
	{
		destroyed.Disconnect();
		removed.Disconnect();
		renamed.Disconnect();
	}

	std::shared_ptr<Relay> relay;
	OBSSignal renamed;
	OBSSignal removed;
	OBSSignal destroyed;
};

void OBSSourceLabel::Relay::Renamed(void *data, calldata_t *params)
{
	auto *relay = static_cast<Relay *>(data);
	const QByteArray name = calldata_string(params, "new_name");
	std::lock_guard lock(relay->mutex);
	OBSSourceLabel *label = relay->label;
	if (!label)
		return;
	// The label as context: a label destroyed first never sees it.
	QMetaObject::invokeMethod(
		label,
		[label, name] {
			label->SetText(name.constData());
			emit label->Renamed(name.constData());
		},
		Qt::QueuedConnection);
}

void OBSSourceLabel::Relay::Removed(void *data, calldata_t *)
{
	auto *relay = static_cast<Relay *>(data);
	std::lock_guard lock(relay->mutex);
	if (relay->label)
		emit relay->label->Removed();
}

void OBSSourceLabel::Relay::Destroyed(void *data, calldata_t *)
{
	auto *relay = static_cast<Relay *>(data);
	std::unique_ptr<Connections> gone;
	{
		std::lock_guard lock(relay->mutex);
		if (relay->label)
			emit relay->label->Destroyed();
		gone = std::move(relay->connections);
	}
	// May release the relay: nothing of it is used after this.
	gone.reset();
}

OBSSourceLabel::OBSSourceLabel(obs_source_t *source, QWidget *parent)
	: SourceLabel(QString(), parent), relay(std::make_shared<Relay>())
{
	relay->label = this;
	relay->connections = std::make_unique<Relay::Connections>(relay, source);
	SetText(obs_source_get_name(source));
}

OBSSourceLabel::~OBSSourceLabel()
{
	{
		std::lock_guard lock(relay->mutex);
		relay->label = nullptr;
	}
	// Waits for a handler under way, which finds no label any more.
	DisconnectSourceSignals();
}

void OBSSourceLabel::DisconnectSourceSignals()
{
	relay->take().reset();
}

void set_source_name_tooltip(SourceLabel *label, const QString &name, const QString &suffix)
{
	if (name.isEmpty() || suffix.isEmpty())
		return;
	const QString text = name + suffix;
	label->SetText(text);
	label->setToolTip(text);
}
