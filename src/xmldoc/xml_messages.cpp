/*
 * Maps each XmlMessage to a Hungarian and an English template and turns the one this build uses
 * into the text of an error. messageTexts holds both languages side by side, and XmlMessageText
 * chooses between them by ZENO_XMLDOC_UPDATER. In the main build it passes the Hungarian template
 * through text::W, then fills in the argument.
 */
#include "xmldoc/xml_error.h"

#include "platform/text_codec.h"

ZENO_XMLDOC_BEGIN

namespace {

// Both templates of one message. The pointers refer to string literals, so a pair can be returned
// by value without owning anything.
struct MessagePair {
    const char* hungarian;
    const char* english;
};

// Each enumerator has its own case with both languages. A new XmlMessage value therefore needs a
// case here, placed before the trailing return.
MessagePair messageTexts(XmlMessage message) {
    switch (message) {
        case XmlMessage::MissingElementName:
            return {"Hiányzó elemnév", "Missing element name"};
        case XmlMessage::MissingCloseTag:
            return {"Hiányzó záró tag a(z) %s elemben", "Missing close tag in element %s"};
        case XmlMessage::MissingDataAfterLt:
            return {"Hiányzó adat a \"<\" után a(z) %s elemben",
                    "Missing data after \"<\" in element %s"};
        case XmlMessage::MissingGtInCloseTag:
            return {"Hiányzó \">\" a(z) %s elem záró tag-jében",
                    "Missing \">\" in close tag of element %s"};
        case XmlMessage::IncorrectCloseTag:
            return {"Helytelen záró tag a(z) %s elemben", "Incorrect close tag in element %s"};
        case XmlMessage::IllegalNodeName:
            return {"Érvénytelen karakter a(z) \"%s\" csomóponti névben",
                    "Illegal character in node name \"%s\""};
        case XmlMessage::MoreThanOneRoot:
            return {"Egynél több gyökér elem az xml-ben",
                    "More than one root element found in xml"};
        case XmlMessage::NoRoot:
            return {"Nincs gyökér elem az xml-ben", "No root element found in xml"};
        case XmlMessage::MultipleStylesheets:
            return {"A gyökérben a többszörös stylesheet-ek nincsenek támogatva",
                    "Multiple stylesheets in root not supported"};
        case XmlMessage::NoCDataInRoot:
            return {"A gyökérben a CDATA nem megengedett", "No CDATA allowed in root"};
        case XmlMessage::RootNotDefined:
            return {"Az XML gyökérelem nincs definiálva", "XML root element not defined."};
        case XmlMessage::UtfStreamUnassigned:
            return {"Nincs Utf stream hozzárendelés", "Utf stream unassigned"};
        case XmlMessage::ReadAfterWrite:
            return {"Írásra megnyitott UTF stream-ből nem lehetséges az olvasás",
                    "Cannot read from an UTF stream opened for writing"};
        case XmlMessage::WriteAfterRead:
            return {"Az olvasásra megnyitott UTF stream-be nem lehetséges az írás",
                    "Cannot write to an UTF stream opened for reading"};
        case XmlMessage::SeekBeforeUse:
            return {
                "Az UTF stream-ből történő irás vagy olvasás előtt nem lehetséges a "
                "pozicionálás",
                "Cannot seek before reading or writing on UTF stream"};
        case XmlMessage::StreamLengthError:
            return {"Hiba a stream hosszának kiszámítása során",
                    "Error while calculating streamlength"};
        case XmlMessage::MissingBinaryData:
            return {"Hiányzó adat a bináris stream-ben", "Missing data in binary stream"};
        case XmlMessage::NestedTooDeeply:
            return {"Túl mélyen egymásba ágyazott elemek a(z) %s elemben",
                    "Elements nested too deeply in element %s"};
        case XmlMessage::TooLarge:
            return {"Az XML nagyobb a megengedett %s bájtnál",
                    "XML larger than the allowed %s bytes"};
        case XmlMessage::InvalidInteger:
            return {"\"%s\" nem érvényes egész szám", "\"%s\" is not a valid integer value"};
        case XmlMessage::InvalidBinaryCharacter:
            return {"Érvénytelen karakter a bináris stream-ben",
                    "Invalid character in binary stream"};
        case XmlMessage::CannotOpenFile:
            return {"A(z) \"%s\" file nem nyitható meg", "Cannot open file \"%s\""};
        case XmlMessage::CannotWriteFile:
            return {"A(z) \"%s\" file nem írható", "Cannot write file \"%s\""};
    }
    // Reached only for a value that matches no case, such as one cast from an integer. Both
    // templates are then empty, and XmlMessageText returns an empty message.
    return {"", ""};
}

}  // namespace

// The updater build uses the English template as it stands. Only the main build sends its
// Hungarian literal through text::W.
std::string XmlMessageText(XmlMessage message, std::string_view argument) {
    const MessagePair texts = messageTexts(message);
#ifdef ZENO_XMLDOC_UPDATER
    std::string text = texts.english;
#else
    std::string text = text::W(texts.hungarian);
#endif
    // Only the first "%s" is replaced, and the argument is inserted as given, without conversion.
    // A template without "%s" ignores the argument. For example, IllegalNodeName with "a b" in the
    // updater build gives: Illegal character in node name "a b".
    if (const auto at = text.find("%s"); at != std::string::npos) {
        text.replace(at, 2, argument);
    }
    return text;
}

ZENO_XMLDOC_END
