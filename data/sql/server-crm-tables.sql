-- CRM tables the central server reads that the CRM's own schema may not
-- make yet. Run after crm-schema.sql; IF NOT EXISTS leaves the CRM's own
-- definition in place when it has one.

-- One row per department: the web addresses its users' four service
-- pages open instead of the service-wide ones.
CREATE TABLE IF NOT EXISTS T_DeptService (
  DeptID     VARCHAR(4) NOT NULL PRIMARY KEY,
  Quotation  VARCHAR(200),
  Research   VARCHAR(200),
  Knowledge  VARCHAR(200),
  Activities VARCHAR(200)
);
