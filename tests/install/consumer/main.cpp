// Writes a TGA through the installed image library, reads it back, and reads
// an XML file through the installed XML library.
//   consumer FOLDER
#include <cstdio>
#include <memory>
#include <string>

#include "image/qrx_timage.h"
#include "image/tga/qrx_tgatool.h"
#include "xml/CSimpleXMLReadStream.h"
#include "xml/CXMLTreeReader.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: consumer FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];

    QRX::qrx_image_RGBAn8 image(3, 2);
    for (unsigned y = 0; y < 2; ++y)
        for (unsigned x = 0; x < 3; ++x)
            image.set_pixel(x, y,
                            QRX::qrx_RGBAn8(static_cast<unsigned char>(40 * x),
                                            static_cast<unsigned char>(90 * y), 7, 255));
    QRX::qrx_tgatool tga;
    const std::string tgaPath = folder + "/consumer.tga";
    if (tga.save(tgaPath, image) != 0) return 10;
    QRX::qrx_image_RGBAn8 back;
    if (tga.load(tgaPath, back) != 0) return 11;
    if (back.width != 3 || back.height != 2 || back.at(2, 1).r != 80 || back.at(2, 1).g != 90)
        return 12;

    const std::string xmlPath = folder + "/consumer.xml";
    FILE* out = fopen(xmlPath.c_str(), "w");
    if (!out) return 20;
    fputs("<?xml version=\"1.0\"?>\n<scene name=\"one\"><light>sun</light></scene>\n", out);
    fclose(out);
    FILE* in = fopen(xmlPath.c_str(), "rb");
    if (!in) return 21;
    KorvelXML::CSimpleXMLReadStream stream(in);  // closes the file when it ends
    KorvelXML::CXMLTreeReader reader;
    std::unique_ptr<KorvelXML::XCXMLTree> tree(reader.ReadTree(&stream));
    KorvelXML::XIXMLElement* scene = nullptr;
    for (KorvelXML::XIXMLNode* node = tree ? tree->GetRoot()->GetFirstNode() : nullptr;
         node && !scene; node = node->GetNext())
        scene = node->AsElement();
    if (!scene || std::string(scene->GetName().c_str()) != "scene") return 22;

    printf("consumer: TGA %ux%u and XML <%s> read back\n", back.width, back.height,
           scene->GetName().c_str());
    return 0;
}
