// libRegBridge.so: the registry reader that the outside Java form filler loads. Its one export is
// the native method of the Java class RegBridge (default package):
//
//     static native String regOlv(int root, String key, String name);
//
// root 0 reads HKEY_LOCAL_MACHINE, any other value HKEY_CURRENT_USER, from the registry store
// of the calling user (ZENO_REGISTRY_DIR when set). The result is the value's bytes as the
// registry hands them out (a text with its terminator, a DWORD's four bytes, binary data), taken
// up to the first zero byte, or "" when they are more than the 256-byte result buffer holds.
// A key path is at most 255 bytes and a value name at most 127 (the buffers the callers
// know); longer ones, null arguments, missing keys and values all give "". Java's texts are
// converted to Windows-1250 for the lookup and the Windows-1250 result back to Unicode, so
// accented texts arrive as they are stored. Nothing is thrown into Java. Every call has its own
// storage, so calls may overlap.
#include <jni.h>

#include <exception>
#include <optional>
#include <string>

#include "platform/registry.h"
#include "platform/text_codec.h"

namespace {

constexpr jsize kMaxKeyPathBytes = 255;    // key path buffer: 256 bytes with the terminator
constexpr jsize kMaxValueNameBytes = 127;  // value name buffer: 128 bytes with the terminator
constexpr std::size_t kResultBufferBytes = 256;

// A Java text as Windows-1250 bytes; nullopt when it is null, longer than maxBytes, or holds a
// character Windows-1250 lacks (no stored name can hold it).
std::optional<std::string> toWindows1250(JNIEnv* env, jstring text, jsize maxBytes) {
    if (text == nullptr) return std::nullopt;
    const jsize length = env->GetStringLength(text);
    if (length > maxBytes) return std::nullopt;
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return std::nullopt;
    }
    std::string bytes;
    for (char16_t unit : units) {
        const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
        const int byte = surrogate ? -1 : zeno::text::fromUnicode(unit);
        if (byte < 0) return std::nullopt;
        bytes += static_cast<char>(byte);
    }
    return bytes;
}

// The value's bytes up to the first zero, "" when missing or too long for the result buffer.
std::string lookUp(jint root, const std::string& key, const std::string& name) {
    using namespace zeno::reg;
    const Store store = Store::fromEnvironment();
    const std::optional<Value> value =
        store.read(root == 0 ? Root::LocalMachine : Root::CurrentUser, key, name);
    if (!value) return {};
    std::string bytes = value->rawBytes();
    if (bytes.size() > kResultBufferBytes) return {};
    return bytes.substr(0, bytes.find('\0'));
}

jstring toJava(JNIEnv* env, const std::string& cp1250) {
    std::u16string units;
    for (char byte : cp1250)
        units += static_cast<char16_t>(zeno::text::toUnicode(static_cast<unsigned char>(byte)));
    jstring result = env->NewString(reinterpret_cast<const jchar*>(units.data()),
                                    static_cast<jsize>(units.size()));
    if (result == nullptr) env->ExceptionClear();  // out of memory: null rather than a throw
    return result;
}

}  // namespace

extern "C" JNIEXPORT jstring JNICALL Java_RegBridge_regOlv(JNIEnv* env, jclass /*cls*/, jint root,
                                                           jstring key, jstring name) {
    std::string result;
    try {
        const std::optional<std::string> keyPath = toWindows1250(env, key, kMaxKeyPathBytes);
        const std::optional<std::string> valueName = toWindows1250(env, name, kMaxValueNameBytes);
        if (keyPath && valueName) result = lookUp(root, *keyPath, *valueName);
    } catch (const std::exception&) {
        result.clear();
    }
    return toJava(env, result);
}
