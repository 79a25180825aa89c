-- Optional, PostgreSQL only: a database login for each staff member, and
-- row-level security that gives each login only the customers and
-- follow-ups the customer list would show him:
--   types 1, 2, 4: customers owned by himself or by a user whose superior
--                  he is, within his department;
--   type 3:        customers whose owner is in his department;
--   type 99:       every customer;
--   anything else: none.
-- A staff login is the role whose name is the user's OperID exactly, so the
-- rules key on current_user.
--
-- Apply, as the database's owner (a role with CREATEROLE), after
-- crm-schema.sql, in the CRM database:
--   psql -v ON_ERROR_STOP=1 -d <crm database> -f crm-postgresql-rls.sql
-- then make (and later keep in step) the logins of the staff:
--   SELECT lumora_rls.sync_staff_logins();
-- and give each login a password outside this script, for example in psql:
--   \password "exp01"
-- Each client then logs in with its own user's ID and password (the CRM
-- settings' login) instead of the shared owner login. The owner login keeps
-- every right and is not subject to these rules: keep it off staff machines.
-- Running the script again is harmless.

CREATE SCHEMA IF NOT EXISTS lumora_rls;

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'lumora_staff') THEN
    CREATE ROLE lumora_staff NOLOGIN;
  END IF;
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'lumora_admins') THEN
    CREATE ROLE lumora_admins NOLOGIN;
  END IF;
END
$$;

-- Whether the signed-in login may see customers of the given owner. It runs
-- with the caller's rights (current_user is the caller; every staff login
-- reads the users' columns it needs) and with a fixed search path, so a
-- caller's own objects cannot stand in for the tables.
CREATE OR REPLACE FUNCTION lumora_rls.may_see_owner(owner_id VARCHAR)
RETURNS BOOLEAN
LANGUAGE sql STABLE
SET search_path = public, pg_temp
AS $$
  SELECT COALESCE((
    SELECT CASE
      WHEN me.Type = 99 THEN TRUE
      WHEN me.Type = 3 THEN EXISTS (
        SELECT 1 FROM t_operator b WHERE b.OperID = owner_id AND b.DeptID = me.DeptID)
      WHEN me.Type IN (1, 2, 4) THEN EXISTS (
        SELECT 1 FROM t_operator b
        WHERE b.OperID = owner_id AND b.DeptID = me.DeptID
          AND (b.OperID = me.OperID OR b.UpOperID = me.OperID))
      ELSE FALSE
    END
    FROM t_operator me WHERE me.OperID = current_user::text), FALSE)
$$;

REVOKE ALL ON FUNCTION lumora_rls.may_see_owner(VARCHAR) FROM PUBLIC;
GRANT USAGE ON SCHEMA lumora_rls TO lumora_staff;
GRANT EXECUTE ON FUNCTION lumora_rls.may_see_owner(VARCHAR) TO lumora_staff;

-- Customers: seen, changed and deleted only where the owner may be seen; a
-- customer cannot be written with (or moved to) an owner outside that.
ALTER TABLE t_customer ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS lumora_customer_rows ON t_customer;
CREATE POLICY lumora_customer_rows ON t_customer TO lumora_staff
  USING (lumora_rls.may_see_owner(BOperID))
  WITH CHECK (lumora_rls.may_see_owner(BOperID));

-- Follow-ups: those of the customers the login sees (the subquery is itself
-- under the customers' rule).
ALTER TABLE t_custtrace ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS lumora_custtrace_rows ON t_custtrace;
CREATE POLICY lumora_custtrace_rows ON t_custtrace TO lumora_staff
  USING (EXISTS (SELECT 1 FROM t_customer c WHERE c.No = t_custtrace.CustNo))
  WITH CHECK (EXISTS (SELECT 1 FROM t_customer c WHERE c.No = t_custtrace.CustNo));

-- What every staff login may do besides: read the lookups and the users
-- (never their password hashes), work on customers and follow-ups.
GRANT USAGE ON SCHEMA public TO lumora_staff;
GRANT SELECT, INSERT, UPDATE, DELETE ON t_customer, t_custtrace TO lumora_staff;
GRANT SELECT ON t_opertype, t_dept, t_goods, t_userrel, t_chatroom, t_expert, t_deptservice,
  t_pubtype, t_writer, t_smsmanage_dept, t_smsmanage_operator TO lumora_staff;
GRANT SELECT (OperID, OperName, OperSex, Type, EnumModule, DeptID, Notes, Mobile1, UseFlag,
  IBTeach, SmsNum, RegDate, Custname, logintimes, LoginDate, UpOperID) ON t_operator TO lumora_staff;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO lumora_staff;

-- Department and super administrators also run users, departments,
-- experts, services, SMS quotas and the course schedule.
GRANT lumora_staff TO lumora_admins;
GRANT SELECT, INSERT, UPDATE, DELETE ON t_operator, t_dept, t_userrel, t_chatroom, t_expert,
  t_deptservice, t_smsmanage_dept, t_smsmanage_operator, t_goods TO lumora_admins;

-- One login per staff member (types 2, 3, 4 and 99; customers have none),
-- made without a password; staff whose row is gone or who became a
-- customer lose their membership, so their login no longer reaches a
-- table. Membership of lumora_admins follows the type. Returns the number
-- of logins made.
CREATE OR REPLACE FUNCTION lumora_rls.sync_staff_logins()
RETURNS INTEGER
LANGUAGE plpgsql
SET search_path = public, pg_temp
AS $$
DECLARE
  staff RECORD;
  made INTEGER := 0;
BEGIN
  FOR staff IN SELECT OperID, Type FROM t_operator WHERE Type IN (2, 3, 4, 99) LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = staff.OperID) THEN
      EXECUTE format('CREATE ROLE %I LOGIN', staff.OperID);
      made := made + 1;
    END IF;
    EXECUTE format('GRANT lumora_staff TO %I', staff.OperID);
    IF staff.Type IN (3, 99) THEN
      EXECUTE format('GRANT lumora_admins TO %I', staff.OperID);
    ELSE
      EXECUTE format('REVOKE lumora_admins FROM %I', staff.OperID);
    END IF;
  END LOOP;
  FOR staff IN
    SELECT r.rolname FROM pg_auth_members m
      JOIN pg_roles g ON g.oid = m.roleid AND g.rolname = 'lumora_staff'
      JOIN pg_roles r ON r.oid = m.member
    WHERE r.rolname <> 'lumora_admins'
      AND NOT EXISTS (SELECT 1 FROM t_operator o
                      WHERE o.OperID = r.rolname AND o.Type IN (2, 3, 4, 99))
  LOOP
    EXECUTE format('REVOKE lumora_staff FROM %I', staff.rolname);
    EXECUTE format('REVOKE lumora_admins FROM %I', staff.rolname);
  END LOOP;
  RETURN made;
END
$$;

REVOKE ALL ON FUNCTION lumora_rls.sync_staff_logins() FROM PUBLIC;
