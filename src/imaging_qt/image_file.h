// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Image files into the window-free image buffer: FITS through cfitsio,
// JPEG 2000 through OpenJPEG (jp2_reader.h), every other kind through
// QtGui's image readers (no display needed).

#include <string>

#include "imaging/image_io.h"

namespace vorla::imaging_qt {

// Reads PNG, JPEG, TIFF, BMP (and any other kind Qt reads), JPEG 2000
// (.jp2, .jpx, .j2k, with the FITS cards of its XML box) or FITS, told
// apart by the file's first bytes and, for gzip, its name. 8- and 16-bit
// grey keep their values; colour becomes luma (ITU-R BT.709 weights on the
// stored values), its colour kept in 8 bits a channel for showing it when
// out.WantColour is set; 16-bit and float images keep their depth; fully
// transparent pixels are no data. An orientation tag (EXIF) is applied, so
// rows run as a viewer shows them. False with a one-line reason: the file
// cannot be opened, is empty, is not an image, has one pixel, is too large.
bool LoadImageFile(const std::string& path, imaging::LoadedImage& out, std::string& reason);

// An image that is no FITS file read with QtGui's readers alone, as
// LoadImageFile reads what its direct PNG reader leaves: the reference the
// tests hold that reader to.
bool LoadImageFileWithQt(const std::string& path, imaging::LoadedImage& out, std::string& reason);

// The imaging::ImageIo of this layer: LoadImageFile and WriteOverlayPng.
imaging::ImageIo QtImageIo();

}  // namespace vorla::imaging_qt
