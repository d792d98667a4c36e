#include "ChannelCacheStream.h"

#include "log/log-wrappers.hpp"

#include <QAssociativeIterable>
#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QMetaType>
#include <QSequentialIterable>
#include <QStringList>
#include <QVariantHash>
#include <QVariantList>

#include <algorithm>

namespace {

constexpr const char *k_cache_stream_module = "Channels";
constexpr QDataStream::Version k_cache_stream_version = QDataStream::Qt_5_12;
// Records hold maps of lists of maps at most; deeper is not ours.
constexpr int k_cache_max_depth = 16;

// The smallest encodings, to weigh a count against the bytes left: a string
// is at least its length, a variant its type and null flag.
constexpr qint64 k_min_string = 4;
constexpr qint64 k_min_variant = 5;

// Qt 5's type numbers, which the file keeps.
constexpr quint32 k_qt5_first_gui = 64;
constexpr quint32 k_qt5_last_gui = 87;
constexpr quint32 k_qt5_user = 1024;

// Types whose stream operators read a bounded amount without nesting
// variants: these are left to Qt. Containers are read here; the rest (lists
// Qt reserves for by the count it reads, images, pairs, variants in
// variants) is refused.
bool cache_flat_type(int id)
{
	switch (id) {
	case QMetaType::Bool:
	case QMetaType::Int:
	case QMetaType::UInt:
	case QMetaType::LongLong:
	case QMetaType::ULongLong:
	case QMetaType::Double:
	case QMetaType::Float:
	case QMetaType::Long:
	case QMetaType::ULong:
	case QMetaType::Short:
	case QMetaType::UShort:
	case QMetaType::Char:
	case QMetaType::SChar:
	case QMetaType::UChar:
	case QMetaType::QChar:
	case QMetaType::QString:
	case QMetaType::QByteArray:
	case QMetaType::QBitArray:
	case QMetaType::QDate:
	case QMetaType::QTime:
	case QMetaType::QDateTime:
	case QMetaType::QUrl:
	case QMetaType::QUuid:
	case QMetaType::QLocale:
	case QMetaType::QRegularExpression:
	case QMetaType::QRect:
	case QMetaType::QRectF:
	case QMetaType::QSize:
	case QMetaType::QSizeF:
	case QMetaType::QLine:
	case QMetaType::QLineF:
	case QMetaType::QPoint:
	case QMetaType::QPointF:
	case QMetaType::Nullptr:
	// Parsed by Qt from one byte array, with its own nesting limit.
	case QMetaType::QJsonValue:
	case QMetaType::QJsonObject:
	case QMetaType::QJsonArray:
	case QMetaType::QJsonDocument:
	case QMetaType::QCborSimpleType:
	case QMetaType::QCborValue:
	case QMetaType::QCborArray:
	case QMetaType::QCborMap:
	case QMetaType::QColor:
	case QMetaType::QKeySequence:
	case QMetaType::QTextLength:
	case QMetaType::QTransform:
	case QMetaType::QMatrix4x4:
	case QMetaType::QVector2D:
	case QMetaType::QVector3D:
	case QMetaType::QVector4D:
	case QMetaType::QQuaternion:
		return true;
	default:
		return false;
	}
}

// A type of the studio's own, written by name: read by its own operators
// unless it is a container or pair, whose counts Qt would trust.
bool cache_own_type(const QMetaType &type)
{
	if (type.id() < QMetaType::User || !type.hasRegisteredDataStreamOperators())
		return false;
	if (QByteArray(type.name()).contains('<'))
		return false;
	return !QMetaType::canConvert(type, QMetaType::fromType<QSequentialIterable>()) &&
	       !QMetaType::canConvert(type, QMetaType::fromType<QAssociativeIterable>());
}

// Whether the value can be written so that the reader takes it back: a
// value without stream operators would leave a record cut in the middle,
// one the reader refuses would cost the whole file at the next start.
bool cache_streamable(const QVariant &value, int depth)
{
	if (!value.isValid())
		return true;
	const QMetaType type = value.metaType();
	const auto all = [depth](const auto &items) {
		return std::all_of(items.cbegin(), items.cend(),
				   [depth](const QVariant &item) { return cache_streamable(item, depth + 1); });
	};
	switch (type.id()) {
	case QMetaType::QVariantMap:
		return depth < k_cache_max_depth && all(value.toMap());
	case QMetaType::QVariantHash:
		return depth < k_cache_max_depth && all(value.toHash());
	case QMetaType::QVariantList:
		return depth < k_cache_max_depth && all(value.toList());
	case QMetaType::QStringList:
	case QMetaType::QByteArrayList:
		return true;
	default:
		return (cache_flat_type(type.id()) || cache_own_type(type)) && type.hasRegisteredDataStreamOperators();
	}
}

// The map as written: values the stream cannot write are left out, by key
// name only in the log (values may be keys or tokens).
QMap<QString, QVariantMap> cache_writable(const QMap<QString, QVariantMap> &channels)
{
	QMap<QString, QVariantMap> out = channels;
	for (auto record = out.begin(); record != out.end(); ++record) {
		for (auto it = record.value().begin(); it != record.value().end();) {
			if (cache_streamable(it.value(), 1)) {
				++it;
				continue;
			}
			log_warn(false, k_cache_stream_module, __FILE__, __LINE__,
				 "channel cache leaves out \"%s\" of type %s", it.key().toUtf8().constData(),
				 it.value().metaType().name());
			it = record.value().erase(it);
		}
	}
	return out;
}

class CacheStreamReader {
public:
	explicit CacheStreamReader(QDataStream &stream) : in(stream) {}

	bool channels(QMap<QString, QVariantMap> &out)
	{
		quint32 n = 0;
		if (!count(n, k_min_string + 4))
			return false;
		for (quint32 i = 0; i < n; ++i) {
			QString uuid;
			QVariantMap record;
			if (!string(uuid) || !map(record, 1))
				return false;
			out.insert(uuid, record);
		}
		// A UUID twice is no map a writer made.
		return quint32(out.size()) == n || fail();
	}

private:
	bool ok() const { return in.status() == QDataStream::Ok; }
	bool fail()
	{
		in.setStatus(QDataStream::ReadCorruptData);
		return false;
	}
	// A count that the bytes left can hold, each item taking at least
	// itemSize of them.
	bool count(quint32 &n, qint64 itemSize)
	{
		in >> n;
		if (!ok())
			return false;
		return qint64(n) <= in.device()->bytesAvailable() / itemSize || fail();
	}
	bool string(QString &out)
	{
		in >> out;
		return ok();
	}

	// A QVariantMap or a QVariantHash: both are written as a count and pairs.
	template<typename Keyed> bool keyed(Keyed &out, int depth)
	{
		quint32 n = 0;
		if (depth > k_cache_max_depth)
			return fail();
		if (!count(n, k_min_string + k_min_variant))
			return false;
		for (quint32 i = 0; i < n; ++i) {
			QString key;
			QVariant item;
			if (!string(key) || !value(item, depth))
				return false;
			out.insert(key, item);
		}
		return true;
	}
	bool map(QVariantMap &out, int depth) { return keyed(out, depth); }
	bool hash(QVariantHash &out, int depth) { return keyed(out, depth); }
	bool list(QVariantList &out, int depth)
	{
		quint32 n = 0;
		if (depth > k_cache_max_depth)
			return fail();
		if (!count(n, k_min_variant))
			return false;
		out.reserve(n);
		for (quint32 i = 0; i < n; ++i) {
			QVariant item;
			if (!value(item, depth))
				return false;
			out.append(item);
		}
		return true;
	}
	template<typename List> bool texts(List &out)
	{
		quint32 n = 0;
		if (!count(n, k_min_string))
			return false;
		out.reserve(n);
		for (quint32 i = 0; i < n; ++i) {
			typename List::value_type item;
			in >> item;
			if (!ok())
				return false;
			out.append(item);
		}
		return true;
	}

	bool value(QVariant &out, int depth)
	{
		const qint64 start = in.device()->pos();
		quint32 number = 0;
		quint8 isNull = 0;
		in >> number >> isNull;
		if (!ok())
			return false;
		int id = int(number);
		if (number == k_qt5_user) {
			QByteArray name;
			in >> name;
			if (!ok())
				return false;
			const QMetaType type = QMetaType::fromName(name);
			if (!type.isValid())
				return fail();
			id = type.id();
			if (cache_own_type(type)) {
				in.device()->seek(start);
				in >> out;
				return ok();
			}
		} else if (number >= k_qt5_first_gui && number <= k_qt5_last_gui) {
			id = int(number - k_qt5_first_gui) + QMetaType::FirstGuiType;
		} else if (number > k_qt5_last_gui) {
			return fail();
		}

		switch (id) {
		case QMetaType::UnknownType:
			// What the writer makes of an invalid value: no bytes follow.
			out = QVariant();
			return true;
		case QMetaType::QVariantMap: {
			QVariantMap inner;
			if (!map(inner, depth + 1))
				return false;
			out = inner;
			return true;
		}
		case QMetaType::QVariantHash: {
			QVariantHash inner;
			if (!hash(inner, depth + 1))
				return false;
			out = inner;
			return true;
		}
		case QMetaType::QVariantList: {
			QVariantList inner;
			if (!list(inner, depth + 1))
				return false;
			out = inner;
			return true;
		}
		case QMetaType::QStringList: {
			QStringList inner;
			if (!texts(inner))
				return false;
			out = inner;
			return true;
		}
		case QMetaType::QByteArrayList: {
			QByteArrayList inner;
			if (!texts(inner))
				return false;
			out = QVariant::fromValue(inner);
			return true;
		}
		default:
			break;
		}
		// A type this process does not know (an image type without the
		// GUI) would be read as nothing, and the rest of the file misread.
		if (!cache_flat_type(id) || !QMetaType(id).isValid() ||
		    !QMetaType(id).hasRegisteredDataStreamOperators())
			return fail();
		in.device()->seek(start);
		in >> out;
		return ok();
	}

	QDataStream &in;
};

} // namespace

namespace channel_cache {

QByteArray encode(const QMap<QString, QVariantMap> &channels)
{
	QByteArray bytes;
	QDataStream out(&bytes, QIODevice::WriteOnly);
	out.setVersion(k_cache_stream_version);
	out << cache_writable(channels);
	return out.status() == QDataStream::Ok ? bytes : QByteArray();
}

bool decode(const QByteArray &bytes, QMap<QString, QVariantMap> &channels)
{
	channels.clear();
	QDataStream in(bytes);
	in.setVersion(k_cache_stream_version);
	CacheStreamReader reader(in);
	// Whole or nothing: a short or damaged file gives no channel at all.
	if (!reader.channels(channels) || in.status() != QDataStream::Ok) {
		channels.clear();
		return false;
	}
	return true;
}

} // namespace channel_cache
