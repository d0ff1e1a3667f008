/* The PDF417 encoder library (libpdfenc.so): the calls the program makes to turn one barcode
 * record into one PDF417 symbol, drawn as a device-independent bitmap.
 *
 * The program loads the library at run time (dlopen) from the program folder and looks every
 * call up by name; the pointer types below are for that. The calls form one sequence per symbol:
 *
 *   PDFOutputAsDIBFile(0, NULL);              image into memory, not into a file
 *   PDFSetECCLevel(4);                        error-correction level for the next symbols
 *   MakeMemoryObject(&in, PDFENC_MEMORY_INPUT, record);
 *   PDFSetAspect("1:3");                      height : width wanted for the next symbols
 *   PDFEncode(&in, record_length);            encodes the bytes, carried unchanged
 *   PDFGetDetails(&details);                  details.image_size = bytes of the coming image
 *   MakeMemoryObject(&out, PDFENC_MEMORY_OUTPUT, buffer_of_image_size);
 *   PDFMakeImage(&out, image_size);           writes the bitmap into the buffer
 *
 * Every call returns PDFENC_OK (0) on success and one of the PDFENC_ERR_* codes otherwise; a
 * failed call leaves nothing half-done behind. The settings (output, error-correction level,
 * aspect) hold for every later symbol. The encoded symbol lives from a successful PDFEncode to
 * the next PDFEncode; a failed PDFEncode drops the previous symbol, so PDFGetDetails and
 * PDFMakeImage never answer with an older symbol. Calls are serialised inside the library;
 * one sequence at a time is meant.
 *
 * The image is a packed DIB: a BITMAPINFOHEADER (40 bytes, little-endian, positive height =
 * bottom-up rows, 1 plane, 1 bit per pixel, no compression, 2 colours), a palette of two
 * RGBQUAD entries (index 0 black, index 1 white), then the rows from the bottom one up, each
 * padded to a multiple of 4 bytes, the leftmost pixel in the highest bit. One module is one
 * pixel wide, one row of the symbol is three pixels high, and a quiet zone of two white pixels
 * surrounds the symbol.
 */
#ifndef ZENO_PDFENC_H
#define ZENO_PDFENC_H

#include <stdint.h>

#if defined(PDFENC_BUILDING)
#define PDFENC_API __attribute__((visibility("default")))
#else
#define PDFENC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
enum {
    PDFENC_OK = 0,
    PDFENC_ERR_ARGUMENT = 1,    /* null pointer, value out of range, malformed aspect text */
    PDFENC_ERR_ORDER = 2,       /* no symbol encoded yet, or a memory object of the wrong kind */
    PDFENC_ERR_UNSUPPORTED = 3, /* output into a file was asked for */
    PDFENC_ERR_ENCODE = 4,      /* the bytes do not fit one symbol, or the encoder refused them */
    PDFENC_ERR_BUFFER = 5,      /* the output buffer is smaller than the image */
    PDFENC_ERR_MEMORY = 6       /* out of memory */
};

/* Kinds of memory object. */
#define PDFENC_MEMORY_INPUT 1  /* bytes to encode, read by PDFEncode */
#define PDFENC_MEMORY_OUTPUT 2 /* buffer the image is written into by PDFMakeImage */

/* A memory object names a caller-owned block of memory; the library neither keeps nor frees
 * it beyond the call it is passed to. The caller owns the struct too (no release call): an
 * object not made by MakeMemoryObject should be zero-initialised, so that its kind 0 is
 * refused. */
typedef struct PDFMemoryObject {
    int32_t kind; /* PDFENC_MEMORY_INPUT or PDFENC_MEMORY_OUTPUT; 0 = not made */
    void* data;   /* the caller's block */
} PDFMemoryObject;

/* The encoded symbol. image_size comes first: callers that know only that field read the
 * first 32-bit value. */
typedef struct PDFDetails {
    uint32_t image_size; /* bytes PDFMakeImage writes: header, palette and rows */
    int32_t width;       /* image width in pixels (quiet zone included) */
    int32_t height;      /* image height in pixels (quiet zone included) */
    int32_t rows;        /* rows of the symbol */
    int32_t columns;     /* data columns of the symbol */
    int32_t ecc_level;   /* error-correction level set; -1 when the encoder chose it */
} PDFDetails;

/* Where the image goes: to_file 0 = into memory (file_name is ignored and may be NULL). Output
 * into a file is not offered: any other to_file fails with PDFENC_ERR_UNSUPPORTED. */
PDFENC_API int PDFOutputAsDIBFile(int32_t to_file, const char* file_name);

/* Error-correction level 0..8 (2^(level+1) correction codewords) of the next symbols. Until it
 * is set, the level follows the amount of data. */
PDFENC_API int PDFSetECCLevel(int32_t level);

/* Fills *object with the kind and the block. kind is PDFENC_MEMORY_INPUT or
 * PDFENC_MEMORY_OUTPUT; data must not be NULL. */
PDFENC_API int MakeMemoryObject(PDFMemoryObject* object, int32_t kind, void* data);

/* The wanted height : width of the next symbols, as "H:W" with two positive whole numbers
 * ("1:3": three times as wide as high, measured in module widths with a row three modules
 * high). The data columns are chosen so that the symbol comes closest to it. Until it is set,
 * the encoder chooses the columns by itself. */
PDFENC_API int PDFSetAspect(const char* aspect);

/* Encodes length bytes (at least 1) of an input memory object as one PDF417 symbol that
 * carries exactly these bytes (raw data: no character-set conversion, no ECI). */
PDFENC_API int PDFEncode(const PDFMemoryObject* input, int32_t length);

/* Tells the size of the image and the geometry of the symbol encoded last. */
PDFENC_API int PDFGetDetails(PDFDetails* details);

/* Writes the image of the symbol encoded last into an output memory object whose block holds
 * size bytes; size must be at least PDFDetails.image_size. */
PDFENC_API int PDFMakeImage(PDFMemoryObject* output, int32_t size);

/* Pointer types for looking the calls up by name. */
typedef int (*PDFOutputAsDIBFileFn)(int32_t, const char*);
typedef int (*PDFSetECCLevelFn)(int32_t);
typedef int (*MakeMemoryObjectFn)(PDFMemoryObject*, int32_t, void*);
typedef int (*PDFSetAspectFn)(const char*);
typedef int (*PDFEncodeFn)(const PDFMemoryObject*, int32_t);
typedef int (*PDFGetDetailsFn)(PDFDetails*);
typedef int (*PDFMakeImageFn)(PDFMemoryObject*, int32_t);

#ifdef __cplusplus
}
#endif

#endif /* ZENO_PDFENC_H */
