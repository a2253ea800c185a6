// 4×4 matrix helpers after the formulas of the classic GL utility library:
// perspective, look-at, project and unproject, in 16.16 fixed and in float.
// Matrices are sixteen values in GL column-major order (element 4·col + row).
#pragma once

#include "graphics/model/FixedMath.h"

namespace korvel {

void identityMatrix(Fixed m[16]);
void identityMatrix(float m[16]);

// out = a · b (out may alias neither input).
void multiplyMatrices(const Fixed a[16], const Fixed b[16], Fixed out[16]);
void multiplyMatrices(const float a[16], const float b[16], float out[16]);
// out = m · (in, 1 when w is omitted).
void multiplyMatrixVector(const Fixed m[16], const Fixed in[4], Fixed out[4]);
void multiplyMatrixVector(const float m[16], const float in[4], float out[4]);
// False for a singular matrix (out untouched).
bool invertMatrix(const Fixed m[16], Fixed out[16]);
bool invertMatrix(const float m[16], float out[16]);

// The projection and view matrices as multiplied onto the current GL matrix.
void perspectiveMatrix(Fixed fovyDegrees, Fixed aspect, Fixed zNear, Fixed zFar, Fixed out[16], bool& valid);
void lookAtMatrix(const FixedVec3& eye, const FixedVec3& centre, const FixedVec3& up, Fixed out[16]);

// These multiply onto the current GL matrix (a context must be current).
void perspectiveFixed(Fixed fovyDegrees, Fixed aspect, Fixed zNear, Fixed zFar);
void perspectiveFloat(float fovyDegrees, float aspect, float zNear, float zFar);
void lookAtFixed(Fixed eyeX, Fixed eyeY, Fixed eyeZ, Fixed centreX, Fixed centreY, Fixed centreZ, Fixed upX, Fixed upY,
                 Fixed upZ);
void lookAtFloat(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ, float upX, float upY,
                 float upZ);

bool projectFloat(float objX, float objY, float objZ, const float modelview[16], const float projection[16],
                  const int viewport[4], float* winX, float* winY, float* winZ);
bool unProjectFloat(float winX, float winY, float winZ, const float modelview[16], const float projection[16],
                    const int viewport[4], float* objX, float* objY, float* objZ);
bool unProjectFixed(Fixed winX, Fixed winY, Fixed winZ, const Fixed modelview[16], const Fixed projection[16],
                    const int viewport[4], Fixed* objX, Fixed* objY, Fixed* objZ);

}  // namespace korvel
